// The parameter-edit service: the engine's parameter list is copied, shown
// in a small editor (one row per parameter: item, current value, new
// value) and handed back value by value through `paramentryinput`; a
// cancelled editor writes every original value back.
//
// The engine passes its words as: title (text, optionally "|" help page),
// read-only flag, three tables of 34 text pointers (names, values, help
// texts; the list ends at the first null name), cancel-allowed flag, and,
// only when the entries are grouped by context, the context numbers, the
// context names, the context label and a pointer to the selected context
// (a null pointer: no contexts).
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "frontend/engine_text.h"
#include "frontend/front_state.h"
#include "frontend/graphics_window.h"
#include "frontend/gui_invoker.h"
#include "frontend/host_callbacks.h"
#include "frontend/host_dialogs.h"
#include "frontend/main_window.h"

namespace zm {
namespace {

struct paramentry {
    std::string name;
    std::string value;
    std::string help;
};

constexpr int32_t maxentries = 32;

// Runs the editor; returns the modal result (1 OK, 2 Cancel).
int32_t runeditor(const QString& title, bool readonly, bool cancelallowed, const std::vector<paramentry>& entries) {
    ++fs.DialogsShown;
    if (headlessanswers()) {
        reportheadlessanswer("Parameters \"" + title + "\" - answered OK with the values given.");
        return 1;
    }
    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(title.isEmpty() ? QString("Parameters") : title);
    d.setMinimumSize(562, 200);
    auto* layout = new QVBoxLayout(&d);
    auto* table = new QTableWidget(static_cast<int>(entries.size()), 3, &d);
    table->setHorizontalHeaderLabels({"Item", "Current value", "New value"});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setColumnWidth(0, 250);
    table->setColumnWidth(1, 150);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int r = static_cast<int>(i);
        auto* name = new QTableWidgetItem(fromengine(entries[i].name));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        auto* current = new QTableWidgetItem(fromengine(entries[i].value));
        current->setFlags(current->flags() & ~Qt::ItemIsEditable);
        auto* next = new QTableWidgetItem(fromengine(entries[i].value));
        if (readonly) next->setFlags(next->flags() & ~Qt::ItemIsEditable);
        table->setItem(r, 0, name);
        table->setItem(r, 1, current);
        table->setItem(r, 2, next);
    }
    layout->addWidget(table);
    auto* help = new QLabel(&d);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    layout->addWidget(help);
    QObject::connect(table, &QTableWidget::currentCellChanged, &d, [&](int row, int, int, int) {
        help->setText(row >= 0 && static_cast<size_t>(row) < entries.size() ? fromengine(entries[static_cast<size_t>(row)].help)
                                                                            : QString());
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    if (cancelallowed) buttons->addButton(QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readonly);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString value = table->item(static_cast<int>(i), 2)->text();
            if (value == fromengine(entries[i].value)) continue;
            const std::string v = toengine(value);
            if (const char* error = paramentryinput(static_cast<int32_t>(i), v.c_str(), 0)) {
                showerrorbox(fromengine(error));
                table->setCurrentCell(static_cast<int>(i), 2);
                return;
            }
        }
        if (const char* error = paramfullcheck(0)) {
            showerrorbox(fromengine(error));
            return;
        }
        d.accept();
    });
    return d.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace

int32_t EngineParamEdit(intptr_t title, intptr_t readonly, intptr_t names, intptr_t values, intptr_t helps,
                        intptr_t cancelallowed, intptr_t, intptr_t, intptr_t, intptr_t) {
    guiinvoker::passgate();
    const auto* nametable = reinterpret_cast<const char* const*>(names);
    const auto* valuetable = reinterpret_cast<const char* const*>(values);
    const auto* helptable = reinterpret_cast<const char* const*>(helps);
    std::vector<paramentry> entries;
    for (int32_t i = 0; nametable && i < maxentries && nametable[i]; ++i) {
        paramentry e;
        e.name = nametable[i];
        if (valuetable && valuetable[i]) e.value = valuetable[i];
        if (helptable && helptable[i]) e.help = helptable[i];
        entries.push_back(std::move(e));
    }
    QString caption = fromengine(reinterpret_cast<const char*>(title));
    if (const qsizetype bar = caption.indexOf('|'); bar >= 0) caption = caption.left(bar);
    const bool fromrun = fs.RunThreadBusy.load() && !guiinvoker::onguithread();
    const uint8_t task = fs.TaskCode.load();
    const int32_t result = ongui([&]() -> int32_t {
        const bool up = fs.HostDialogUp.exchange(true);
        const int32_t r = runeditor(caption, readonly != 0, cancelallowed != 0, entries);
        fs.HostDialogUp = up;
        if (fromrun && (task == 1 || task == 3 || task == 9))
            if (TForm1* m = TForm1::instance()) m->ShowWizardState(3);
        PushCurrentGrEnv();
        return r;
    });
    if (result == 2) {
        for (size_t i = 0; i < entries.size(); ++i)
            paramentryinput(static_cast<int32_t>(i), entries[i].value.c_str(), 1);
    }
    return result;
}

}  // namespace zm
