#pragma once
// Dialog answers given by code instead of a user: the tests drive the very
// same main window through it.
#include "Application.h"

#include <deque>
#include <functional>
#include <string>

class TScriptedInteraction : public TInteraction {
public:
    using TAnswer = std::function<int(const std::string& text, const std::string& caption, int flags)>;

    // Names the open dialog returns, one per call; none left means Cancel.
    std::deque<std::string> Files;
    // Names the save dialog returns, the same way.
    std::deque<std::string> SaveFiles;
    // Answers each message box; without one every box is answered with OK or No.
    TAnswer Answer;

    int MessageBox(const std::string& text, const std::string& caption, int flags) override
    {
        if (Answer) return Answer(text, caption, flags);
        return (flags & 0xF) == MB_YESNO ? IDNO : IDOK;
    }

    bool OpenFile(const std::string&, std::string& fileName) override { return Take(Files, fileName); }
    bool SaveFile(const std::string&, std::string& fileName) override { return Take(SaveFiles, fileName); }

private:
    static bool Take(std::deque<std::string>& names, std::string& fileName)
    {
        if (names.empty()) return false;
        fileName = names.front();
        names.pop_front();
        return true;
    }
};
