// The parameter-edit service: the engine's parameter list is copied, shown
// in a small editor (one row per parameter: item, current value, new
// value) and handed back value by value through `paramentryinput`; a
// cancelled editor writes every original value back.
//
// The engine passes its words as: title (text, optionally "|" help page),
// read-only flag, three tables of 34 text pointers (names, values, help
// texts; the list ends at the first entry with neither name nor value, so a
// row that lacks only its name is still shown), cancel-allowed flag, and,
// only when the entries are grouped by context, the context numbers, the
// context names, the context label and a pointer to the selected context
// (a null pointer: no contexts).
#include <QApplication>
#include <QComboBox>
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
    // The engine's entry kind (`paramentrytype`): 1 a choice from `choices`,
    // 2 yes/no, anything else a free value.
    int32_t kind = 0;
    std::vector<std::string> choices;
    std::vector<std::string> choicehelps;
};

constexpr int32_t maxentries = 32;

// A choice or yes/no entry is edited in a drop-down of its choices; the
// current value is selected (a yes/no value by its first letter), and a
// value that is none of the choices is offered first as it stands.
QComboBox* choicebox(const paramentry& e, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const std::string& c : e.choices) box->addItem(fromengine(c));
    int at = -1;
    for (size_t k = 0; k < e.choices.size() && at < 0; ++k)
        if (e.choices[k] == e.value) at = static_cast<int>(k);
    if (at < 0 && e.kind == 2 && !e.value.empty())
        at = box->findText((e.value[0] == 'y' || e.value[0] == 'Y') ? "Yes" : "No");
    if (at < 0) {
        box->insertItem(0, fromengine(e.value));
        at = 0;
    }
    box->setCurrentIndex(at);
    return box;
}

// The row's new value: the drop-down's choice or the typed text.
QString newvalue(QTableWidget* table, int row) {
    if (auto* box = qobject_cast<QComboBox*>(table->cellWidget(row, 2))) return box->currentText();
    return table->item(row, 2)->text();
}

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
    // The help of the row's entry, or of its selected choice when that has
    // one.
    auto showhelp = [&entries, table, help](int row) {
        if (row < 0 || static_cast<size_t>(row) >= entries.size()) {
            help->clear();
            return;
        }
        const paramentry& e = entries[static_cast<size_t>(row)];
        QString text = fromengine(e.help);
        if (auto* box = qobject_cast<QComboBox*>(table->cellWidget(row, 2))) {
            const std::string choice = toengine(box->currentText());
            for (size_t k = 0; k < e.choices.size() && k < e.choicehelps.size(); ++k)
                if (e.choices[k] == choice && !e.choicehelps[k].empty()) text = fromengine(e.choicehelps[k]);
        }
        help->setText(text);
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const paramentry& e = entries[i];
        if (e.kind != 1 && e.kind != 2) continue;
        if (e.choices.empty()) continue;
        const int r = static_cast<int>(i);
        QComboBox* box = choicebox(e, table);
        box->setEnabled(!readonly);
        table->setCellWidget(r, 2, box);
        QObject::connect(box, &QComboBox::currentIndexChanged, &d, [table, showhelp, r] {
            table->setCurrentCell(r, 2);
            showhelp(r);
        });
    }
    QObject::connect(table, &QTableWidget::currentCellChanged, &d, [showhelp](int row, int, int, int) { showhelp(row); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &d);
    if (cancelallowed) buttons->addButton(QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!readonly);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, [&] {
        for (size_t i = 0; i < entries.size(); ++i) {
            const QString value = newvalue(table, static_cast<int>(i));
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
    for (int32_t i = 0; nametable && i < maxentries; ++i) {
        const char* value = valuetable ? valuetable[i] : nullptr;
        if (!nametable[i] && !value) break;
        paramentry e;
        if (nametable[i]) e.name = nametable[i];
        if (value) e.value = value;
        if (helptable && helptable[i]) e.help = helptable[i];
        const char* const* choices = nullptr;
        const char* const* choicehelps = nullptr;
        e.kind = paramentrytype(i, &choices, &choicehelps);
        for (int32_t k = 0; (e.kind == 1 || e.kind == 2) && choices && k < 33 && choices[k]; ++k) {
            e.choices.emplace_back(choices[k]);
            e.choicehelps.emplace_back(choicehelps && choicehelps[k] ? choicehelps[k] : "");
            // The helps list may end before the choices do.
            if (choicehelps && !choicehelps[k]) choicehelps = nullptr;
        }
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
