#pragma once
// The application object: title, message processing, message boxes, the
// default exception handler and the program's file name. All dialogs and
// message boxes go through one replaceable interaction, so tests and the
// command line answer them without a window.
#include <exception>
#include <memory>
#include <string>

class QWidget;

enum : int { MB_OK = 0x0, MB_YESNO = 0x4, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class TInteraction {
public:
    virtual ~TInteraction() = default;
    virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
    // Shows a file-open dialog; false when cancelled.
    virtual bool OpenFile(const std::string& filter, std::string& fileName) = 0;
    // Shows a file-save dialog proposing fileName, with filter as in
    // OpenFile; false when cancelled. One that shows no dialogs cancels.
    virtual bool SaveFile(const std::string& /*filter*/, std::string& /*fileName*/) { return false; }
};

// Real Qt dialogs, parented to the active window.
class TQtInteraction : public TInteraction {
public:
    int MessageBox(const std::string& text, const std::string& caption, int flags) override;
    bool OpenFile(const std::string& filter, std::string& fileName) override;
    bool SaveFile(const std::string& filter, std::string& fileName) override;
};

class TApplication {
public:
    std::string Title;

    void ProcessMessages();
    int MessageBox(const std::string& text, const std::string& caption, int flags);
    // The framework's default exception handler: the message in a box with a
    // stop icon, the title as caption, and "." appended when the last
    // character sorts after ".".
    void ShowException(const std::exception& e);
    static std::string ExceptionText(const std::exception& e);
    std::string ExeName() const;

    TInteraction& Interaction();
    // Replaces the interaction; the previous one is returned to the caller.
    std::unique_ptr<TInteraction> SetInteraction(std::unique_ptr<TInteraction> interaction);

private:
    std::unique_ptr<TInteraction> FInteraction;
};

TApplication& Application();

// Runs a handler of a window's event: a failure goes to the default handler,
// as from any message of a window, and the program stays usable.
template <class F>
void Guarded(F handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        Application().ShowException(e);
    }
}
