#pragma once

#include <QApplication>
#include <QWidget>
#include <QPointer>

#include <string>

namespace pelkin {

// Help command that F1 sends in the main dialog.
inline constexpr unsigned ID_HELP = 0xE146;

// The application object: runs the main search dialog and ends when it closes.
class CSearchApp : public QApplication {
    Q_OBJECT

public:
    // Qt's own arguments; the program reads none of its own.
    CSearchApp(int& argc, char** argv);
    ~CSearchApp() override;

    // Runs the main dialog modally until it closes, whatever closes it.
    // Always false: there is nothing left to run afterwards.
    bool InitInstance();

    // Opens the help file named after the executable (its path with ".HLP" appended)
    // with the desktop's opener, whether or not the file exists.
    void OnHelp();

    // The window the application runs, while InitInstance runs it.
    QWidget* MainWindow() const { return m_pMainWnd; }

    // The help file's path as bytes.
    static std::string HelpFilePath();

private:
    QPointer<QWidget> m_pMainWnd;
};

}  // namespace pelkin
