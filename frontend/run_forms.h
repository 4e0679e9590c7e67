// The small windows that belong to a run: the end-of-run message
// (`TEndMsgForm`), the task window of an application job (`TThTaskForm`)
// and the progress monitor that shows the engine's work log
// (`TProgressWindow`).  GUI thread only.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <string>

namespace zm {

class TEndMsgForm : public QWidget {
    Q_OBJECT
public:
    explicit TEndMsgForm(QWidget* parent = nullptr);
    // The run thread's end message: caption, show, to the front; sets
    // `EndMessageShown`.
    void showmessage(const QString& caption);
    QPushButton* okbutton() { return ok_; }
    QPushButton* helpbutton() { return help_; }

protected:
    void keyPressEvent(QKeyEvent*) override;

private:
    QPushButton* ok_;
    QPushButton* help_;
};

class TThTaskForm : public QWidget {
    Q_OBJECT
public:
    explicit TThTaskForm(QWidget* parent = nullptr);
    void showtask();
    // `EngineRunThreadProgress` while the window is visible.
    void progress(intptr_t done, intptr_t total, bool stoppable, const std::string& name);
    void FitHeight();
    QLabel* namelabel() { return name_; }
    QProgressBar* bar() { return bar_; }
    QWidget* stoppanel() { return stoppanel_; }

protected:
    void closeEvent(QCloseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QWidget* panel1_;
    QWidget* panel3_;
    QWidget* stoppanel_;
    QLabel* name_;
    QProgressBar* bar_;
};

class TProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit TProgressWindow(QWidget* parent = nullptr);
    // Appends a work-log line; the oldest lines go while the text would
    // pass 32000 characters.
    void appendline(const std::string& line);
    QString plaintext() const { return text_->toPlainText(); }
    // The text is disabled while a task runs.
    void settextenabled(bool on);
    bool textenabled() const;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QPlainTextEdit* text_;
};

}  // namespace zm
