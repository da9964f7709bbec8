// Runs every suite inside a QApplication on the offscreen platform, so
// controls have windows and posted messages are delivered by the event loop.
#include "Application.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace {
// No test ever waits on a modal dialog: one that was not scripted fails the
// test and is answered at once.
class TUnexpectedDialogs : public TInteraction {
public:
    int MessageBox(const std::string& text, const std::string& caption, int flags) override
    {
        ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
        return (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }
    bool OpenFile(const std::string&, std::string&) override
    {
        ADD_FAILURE() << "unexpected file dialog";
        return false;
    }
    bool SaveFile(const std::string&, std::string&) override
    {
        ADD_FAILURE() << "unexpected save dialog";
        return false;
    }
};
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application().SetInteraction(std::make_unique<TUnexpectedDialogs>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
