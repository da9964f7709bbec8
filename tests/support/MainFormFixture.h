#pragma once
// A main window driven as the user would, with scripted dialogs: the open
// dialog returns the files queued in Script, every message box is recorded
// and the yes/no question answered with YesNoAnswer. Track files go to Out.
#include "MainForm1.h"
#include "ScriptedInteraction.h"
#include "Startup.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

struct TBoxShown {
    std::string Text, Caption;
    int Flags;
};

class MainFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool started = (StartApplication(*qApp), true); // as the program starts
        (void)started;
        QApplication::setQuitOnLastWindowClosed(false);
        auto script = std::make_unique<TScriptedInteraction>();
        Script = script.get();
        Script->Answer = [this](const std::string& text, const std::string& caption, int flags) {
            Boxes.push_back({text, caption, flags});
            return (flags & 0xF) == MB_YESNO ? YesNoAnswer : IDOK;
        };
        FPrevious = Application().SetInteraction(std::move(script));
        // Settings the window keeps between starts stay in the test's folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(Dir.Path()));
        NewForm();
    }
    // A fresh window, an empty output folder and nothing recorded yet.
    void NewForm()
    {
        Form.reset();
        Boxes.clear();
        Statuses.clear();
        std::filesystem::remove_all(Out);
        std::filesystem::create_directory(Out);
        Form = std::make_unique<TMainForm>();
        Form->OutputFolder = Out + "/";
        QObject::connect(Form->StatusBar1, &QStatusBar::messageChanged,
                         [this](const QString& text) { Statuses.push_back(text.toStdString()); });
    }
    void TearDown() override
    {
        Form.reset();
        Application().SetInteraction(std::move(FPrevious));
    }

    // A whole run on the file, without waiting for the timer.
    void RunOn(const std::string& path) { Form->RunFile(path, TMainForm::TStart::Now); }

    // Names of the files in the output folder, sorted.
    std::vector<std::string> Tracks() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir Dir;
    const std::string Out = Dir.File("out");
    std::unique_ptr<TMainForm> Form;
    TScriptedInteraction* Script = nullptr;
    std::vector<TBoxShown> Boxes;
    std::vector<std::string> Statuses;
    int YesNoAnswer = IDNO;

private:
    std::unique_ptr<TInteraction> FPrevious;
};
