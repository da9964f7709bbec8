// Keyboard and character input: real key events sent to a visible, focused
// editor, through the same path a window's keyboard takes.
#include "Application.h"
#include "CellLayout.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr int N = 16; // bytes per line
const int FirstChar = TCellLayout(N).FirstCharCol();

// An error from a key handler goes to the default handler's message box:
// here it fails the test instead of waiting for an answer.
class TNoMessages : public TInteraction {
public:
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        ADD_FAILURE() << "message box: " << text;
        return IDOK;
    }
    bool OpenFile(const std::string&, std::string&) override { return false; }
};

class Keyboard : public ::testing::Test {
protected:
    TempDir Dir;
    std::unique_ptr<THexEditor> Ed;
    std::unique_ptr<TInteraction> Previous = Application().SetInteraction(std::make_unique<TNoMessages>());

    ~Keyboard() override { Application().SetInteraction(std::move(Previous)); }

    void Open(const Bytes& data, int height = 400)
    {
        Ed = EditorWith(Dir, data, 800, height);
        Ed->show();
        QApplication::setActiveWindow(Ed.get());
        Ed->setFocus();
        ProcessEvents();
        ASSERT_TRUE(Ed->hasFocus());
    }

    void InsertMode()
    {
        Ed->SetAllowInsertMode(true);
        Key(Qt::Key_Insert);
        ASSERT_TRUE(Ed->IsInsertMode());
    }

    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = QString())
    {
        QKeyEvent e(type, key, mods, text);
        QApplication::sendEvent(Ed.get(), &e);
    }

    // A key pressed and released with the given modifiers held, each modifier
    // pressed before it and released after it, as a keyboard sends them.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        const std::pair<Qt::KeyboardModifier, int> order[] = {
            {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::ControlModifier, Qt::Key_Control}, {Qt::AltModifier, Qt::Key_Alt}};
        Qt::KeyboardModifiers held;
        for (auto [mod, modKey] : order)
            if (mods & mod) {
                Send(QEvent::KeyPress, modKey, held);
                held |= mod;
            }
        Send(QEvent::KeyPress, key, mods, text);
        Send(QEvent::KeyRelease, key, mods, text);
        for (int i = 2; i >= 0; --i)
            if (mods & order[i].first) {
                Send(QEvent::KeyRelease, order[i].second, held);
                held &= ~order[i].first;
            }
    }

    // Types Latin-1 characters; Qt names such a key by its upper-case code.
    void Type(const QString& text)
    {
        for (QChar ch : text) Key(ch == '\r' ? (int)Qt::Key_Return : (int)ch.toUpper().unicode(), Qt::NoModifier, ch);
    }

    // Holds Alt, types the digits on the keypad and releases Alt.
    void AltCode(const QString& digits)
    {
        Send(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        for (QChar d : digits) {
            const int key = Qt::Key_0 + d.digitValue();
            Send(QEvent::KeyPress, key, Qt::AltModifier | Qt::KeypadModifier, d);
            Send(QEvent::KeyRelease, key, Qt::AltModifier | Qt::KeypadModifier, d);
        }
        Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    }

    void MoveTo(int pos, bool charPane, bool secondDigit = false)
    {
        const TPoint cell = Ed->CellOfPosition(pos, charPane);
        Ed->MoveColRow(cell.X + (secondDigit ? 1 : 0), cell.Y, true, true);
    }

    Bytes Doc()
    {
        Bytes b;
        for (int i = 0; i < Ed->DataSize(); ++i) b.push_back(Ed->GetMemory(i));
        return b;
    }

    bool CursorInCharPane()
    {
        Ed->PositionAtCell(Ed->Col(), Ed->Row());
        return Ed->InCharPane();
    }
};

Bytes Counting(int n)
{
    Bytes b(n);
    for (int i = 0; i < n; ++i) b[i] = (uint8_t)i;
    return b;
}
} // namespace

TEST_F(Keyboard, OverwriteTypingFillsTheNibbleUnderTheCursor)
{
    struct Case { bool swap; uint8_t afterFirst, afterSecond; };
    for (Case c : {Case{false, 0x40, 0x41}, Case{true, 0x04, 0x14}}) {
        Open(Bytes(4));
        Ed->SetSwapNibbles(c.swap);
        MoveTo(1, false);
        Type("4");
        EXPECT_EQ(Ed->GetMemory(1), c.afterFirst) << c.swap;
        EXPECT_EQ(Ed->Col(), 5);
        Type("1");
        EXPECT_EQ(Doc(), (Bytes{0, c.afterSecond, 0, 0})) << c.swap;
        EXPECT_EQ(Ed->Col(), 6); // first column of the next byte
        EXPECT_TRUE(Ed->IsByteChanged(1));
    }
}

TEST_F(Keyboard, HexPaneTakesDigitsOfEitherCaseAndNothingElse)
{
    Open(Bytes(4));
    Type("a");
    Type("A");
    EXPECT_EQ(Ed->GetMemory(0), 0xAA);
    Type("g.Z \r");
    EXPECT_EQ(Doc(), (Bytes{0xAA, 0, 0, 0}));
    EXPECT_EQ(Ed->GetCursorPos(), 1);
    EXPECT_EQ(Ed->Col(), 4);
}

TEST_F(Keyboard, InsertModeDigitOnFirstColumnInsertsANewByte)
{
    struct Case { bool swap; uint8_t afterFirst, afterSecond; };
    for (Case c : {Case{false, 0xA0, 0xAB}, Case{true, 0x0A, 0xBA}}) {
        Open(Counting(10));
        Ed->SetSwapNibbles(c.swap);
        InsertMode();
        MoveTo(5, false);
        Type("A");
        ASSERT_EQ(Ed->DataSize(), 11);
        EXPECT_EQ(Ed->GetMemory(5), c.afterFirst);
        EXPECT_EQ(Ed->GetMemory(6), 5); // the old byte 5 moved up
        EXPECT_EQ(Ed->Col(), 13);       // second column of byte 5
        Type("B");
        EXPECT_EQ(Ed->DataSize(), 11);
        EXPECT_EQ(Ed->GetMemory(5), c.afterSecond);
        EXPECT_EQ(Ed->GetCursorPos(), 6);
        EXPECT_EQ(Ed->Col(), 14);
    }
}

TEST_F(Keyboard, InsertModeTypingRunsOnPastTheEnd)
{
    Open(Bytes{0xAA, 0xBB});
    InsertMode();
    MoveTo(1, false, true);
    Type("5");
    // The completed last byte is followed by a selected placeholder with the cursor on it.
    EXPECT_EQ(Doc(), (Bytes{0xAA, 0xB5, 0x00}));
    EXPECT_EQ(Ed->GetCursorPos(), 2);
    EXPECT_EQ(Ed->Col(), 6);
    EXPECT_EQ(Ed->SelCount(), 1);
    Type("789");
    EXPECT_EQ(Doc(), (Bytes{0xAA, 0xB5, 0x78, 0x90}));
    EXPECT_EQ(Ed->Col(), 9);
}

TEST_F(Keyboard, HexDigitInAnEmptyDocumentAppendsOnlyInInsertMode)
{
    Open(Bytes{});
    Type("7");
    EXPECT_EQ(Ed->DataSize(), 0);
    InsertMode();
    Type("7");
    EXPECT_EQ(Doc(), Bytes{0x70});
    Type("e");
    EXPECT_EQ(Doc(), (Bytes{0x7E, 0x00}));
}

TEST_F(Keyboard, CharacterPaneTyping)
{
    Open(Bytes(8));
    MoveTo(0, true);
    Type("x\rÄ");
    // Enter is dropped; the others overwrite and step right.
    EXPECT_EQ(Doc(), (Bytes{'x', 0xC4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Ed->Col(), FirstChar + 2);

    // After Alt is released the next character is taken as an OEM code, even below 32.
    AltCode("13");   // OEM code 13
    AltCode("0196"); // ANSI Ä, which is OEM 0x8E
    AltCode("142");  // OEM 0x8E
    EXPECT_EQ(Doc(), (Bytes{'x', 0xC4, 13, 0x8E, 0x8E, 0, 0, 0}));
    // Typing clears the Alt flag: Enter is dropped again.
    Type("\r");
    EXPECT_EQ(Ed->GetMemory(5), 0);

    // Alt alone makes menu keys, and a release of Alt alone turns the next character to OEM.
    Key(Qt::Key_B, Qt::AltModifier, "b");
    EXPECT_EQ(Ed->GetMemory(5), 0);
    Type("Ä");
    EXPECT_EQ(Ed->GetMemory(5), 0x8E);
}

TEST_F(Keyboard, InsertModeCharacterInsertsOrReplacesTheSelection)
{
    Open(Counting(8));
    InsertMode();
    MoveTo(2, true);
    Type("z");
    EXPECT_EQ(Doc(), (Bytes{0, 1, 'z', 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Ed->GetCursorPos(), 3);
    // In insert mode a selection from 4 towards 6 ends before 6.
    Ed->SetSelStart(4);
    Ed->SetSelEnd(6);
    ASSERT_EQ(Ed->SelCount(), 2);
    Type("y");
    EXPECT_EQ(Doc(), (Bytes{0, 1, 'z', 2, 'y', 5, 6, 7}));

    // Shift held for capitals is no selection: every typed letter stays.
    MoveTo(0, true);
    Key(Qt::Key_X, Qt::ShiftModifier, "X");
    Key(Qt::Key_Y, Qt::ShiftModifier, "Y");
    Type("z");
    EXPECT_EQ(Doc(), (Bytes{'X', 'Y', 'z', 0, 1, 'z', 2, 'y', 5, 6, 7}));
    EXPECT_EQ(Ed->GetCursorPos(), 3);
}

TEST_F(Keyboard, KeyPressHandlerAndReadOnlyView)
{
    Open(Bytes(4));
    MoveTo(0, true);
    Ed->OnKeyPress = [](QObject*, char& c) { c = c == 'q' ? 'Q' : c; };
    Type("q");
    EXPECT_EQ(Ed->GetMemory(0), 'Q');

    Ed->SetAllowInsertMode(true);
    Key(Qt::Key_Insert);
    Ed->SetReadOnlyView(true);
    Type("r");
    Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    Key(Qt::Key_Delete);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Doc(), (Bytes{'Q', 0, 0, 0}));
    // Backspace still moves left.
    EXPECT_EQ(Ed->Col(), FirstChar);
}

TEST_F(Keyboard, BackspaceAndDelete)
{
    struct Case {
        const char* name;
        bool insert;
        int selFrom, selTo; // -1: none
        int key;
        Qt::KeyboardModifiers mods;
        Bytes doc;
        int cursor;
    };
    const Bytes all = Counting(8);
    const Case cases[] = {
        {"Backspace, overwrite", false, -1, -1, Qt::Key_Backspace, Qt::NoModifier, all, 3},
        {"Delete, overwrite", false, -1, -1, Qt::Key_Delete, Qt::NoModifier, all, 4},
        {"Ctrl+Delete, overwrite", false, -1, -1, Qt::Key_Delete, Qt::ControlModifier, {0, 1, 2, 3, 5, 6, 7}, 4},
        {"Ctrl+Delete, selection", false, 4, 6, Qt::Key_Delete, Qt::ControlModifier, {0, 1, 2, 3, 7}, 4},
        {"Backspace, insert", true, -1, -1, Qt::Key_Backspace, Qt::NoModifier, {0, 1, 2, 4, 5, 6, 7}, 3},
        // In insert mode the selection from 4 towards 6 covers 4 and 5.
        {"Backspace, insert, selection", true, 4, 6, Qt::Key_Backspace, Qt::NoModifier, {0, 1, 2, 6, 7}, 3},
        {"Delete, insert", true, -1, -1, Qt::Key_Delete, Qt::NoModifier, {0, 1, 2, 3, 5, 6, 7}, 4},
        {"Delete, insert, selection", true, 4, 6, Qt::Key_Delete, Qt::NoModifier, {0, 1, 2, 3, 6, 7}, 4},
    };
    for (const Case& c : cases) {
        Open(all);
        if (c.insert) InsertMode();
        MoveTo(4, false);
        if (c.selFrom >= 0) {
            Ed->SetSelStart(c.selFrom);
            Ed->SetSelEnd(c.selTo);
        }
        Key(c.key, c.mods, c.key == Qt::Key_Backspace ? "\b" : "");
        EXPECT_EQ(Doc(), c.doc) << c.name;
        EXPECT_EQ(Ed->GetCursorPos(), c.cursor) << c.name;
    }
    // Backspace in overwrite mode moves one column: onto the second digit of byte 3.
    Open(all);
    MoveTo(4, false);
    Key(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Ed->Col(), 9);
}

TEST_F(Keyboard, HomeEndAndArrowsInBothPanes)
{
    struct Case { bool charPane; int key; Qt::KeyboardModifiers mods; int pos; int col; };
    // 40 bytes: rows 0 and 1 full, row 2 holds 8 bytes. The cursor starts on byte 20.
    const Case cases[] = {
        {false, Qt::Key_Home, Qt::ControlModifier, 0, 2},
        {true, Qt::Key_Home, Qt::ControlModifier, 0, FirstChar},
        {false, Qt::Key_Home, Qt::NoModifier, 16, 2},
        {true, Qt::Key_Home, Qt::NoModifier, 16, FirstChar},
        {false, Qt::Key_End, Qt::ControlModifier, 39, 2 + 2 * 7},
        {true, Qt::Key_End, Qt::ControlModifier, 39, FirstChar + 7},
        {false, Qt::Key_End, Qt::NoModifier, 31, 2 + 2 * 15},
        {true, Qt::Key_End, Qt::NoModifier, 31, FirstChar + 15},
        {false, Qt::Key_Right, Qt::NoModifier, 20, 11}, // by nibble
        {false, Qt::Key_Left, Qt::NoModifier, 19, 9},
        {true, Qt::Key_Right, Qt::NoModifier, 21, FirstChar + 5},
        {true, Qt::Key_Left, Qt::NoModifier, 19, FirstChar + 3},
        {false, Qt::Key_Right, Qt::ControlModifier, 31, FirstChar + 15},
        {false, Qt::Key_Down, Qt::NoModifier, 36, 10},
        {true, Qt::Key_Up, Qt::NoModifier, 4, FirstChar + 4},
    };
    Open(Counting(40));
    for (const Case& c : cases) {
        MoveTo(20, c.charPane);
        Key(c.key, c.mods);
        EXPECT_EQ(Ed->GetCursorPos(), c.pos) << c.key << " " << c.charPane;
        EXPECT_EQ(Ed->Col(), c.col) << c.key << " " << c.charPane;
    }
    // End on the last, partly filled row goes to the last byte; Down from row 1
    // into it lands on the last byte too.
    MoveTo(33, false);
    Key(Qt::Key_End);
    EXPECT_EQ(Ed->GetCursorPos(), 39);
    MoveTo(30, true);
    Key(Qt::Key_Down);
    EXPECT_EQ(Ed->GetCursorPos(), 39);
    // Right stops at the last byte, Left at the first.
    MoveTo(39, false, true);
    Key(Qt::Key_Right);
    EXPECT_EQ(Ed->Col(), 2 + 2 * 7 + 1);
    MoveTo(0, false);
    Key(Qt::Key_Left);
    EXPECT_EQ(Ed->Col(), 2);
}

TEST_F(Keyboard, TabAndCtrlTSwitchPanesOnTheSameByte)
{
    Open(Counting(40));
    MoveTo(21, false, true);
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_TRUE(CursorInCharPane());
    EXPECT_EQ(Ed->GetCursorPos(), 21);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(CursorInCharPane());
    EXPECT_EQ(Ed->Col(), 12); // first digit of byte 21
    Key(Qt::Key_T, Qt::ControlModifier, "\x14");
    EXPECT_TRUE(CursorInCharPane());
    Key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, "\x14");
    EXPECT_FALSE(CursorInCharPane());
    EXPECT_EQ(Ed->GetCursorPos(), 21);
    EXPECT_EQ(Ed->GetMemory(21), 21);

    // In an empty document the keys are taken and do nothing.
    Open(Bytes{});
    EXPECT_TRUE(Ed->HandleNavigationKey(0, VK_TAB));
    EXPECT_TRUE(Ed->HandleNavigationKey(ssCtrl, 'T'));
    EXPECT_FALSE(Ed->HandleNavigationKey(ssCtrl, VK_TAB));
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_EQ(Ed->Col(), 2);
}

TEST_F(Keyboard, WantTabsDecidesWhoGetsTab)
{
    Open(Counting(40));
    EXPECT_EQ(Ed->WMGetDlgCode(), DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB);
    Ed->SetWantTabs(false);
    ASSERT_TRUE(Ed->WantTabKey); // the grid base asks for Tab; the control clears it
    EXPECT_EQ(Ed->WMGetDlgCode(), DLGC_WANTARROWS | DLGC_WANTCHARS);

    std::vector<uint16_t> seen;
    Ed->OnKeyDown = [&](QObject*, uint16_t& key, TShiftState) { seen.push_back(key); };
    Key(Qt::Key_Tab, Qt::NoModifier, "\t");
    EXPECT_FALSE(CursorInCharPane());
    EXPECT_EQ(std::count(seen.begin(), seen.end(), VK_TAB), 0);
}

TEST_F(Keyboard, BookmarksAreSetAndFollowed)
{
    Open(Counting(400)); // 25 rows
    MoveTo(7 * N + 5, true);
    Key(Qt::Key_3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Ed->GetMarker(3), 7);
    EXPECT_EQ(Ed->MarkerOfRow(7), 3);

    Ed->SetSelStart(200);
    Ed->SetSelEnd(210);
    Key(Qt::Key_3, Qt::ControlModifier, "3");
    EXPECT_EQ(Ed->Row(), 7);
    EXPECT_EQ(Ed->Col(), 2);
    EXPECT_EQ(Ed->SelCount(), 0);
    EXPECT_EQ(Ed->GetMemory(7 * N), 7 * N); // Ctrl+digit types nothing

    // An unset bookmark leads to column 2 of the cursor's own row.
    MoveTo(12 * N + 9, true);
    Key(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(Ed->Row(), 12);
    EXPECT_EQ(Ed->Col(), 2);

    // A bookmark whose row no longer exists leaves the cursor and is dropped.
    Ed->SetMarker(5, 40);
    Key(Qt::Key_5, Qt::ControlModifier);
    EXPECT_EQ(Ed->Row(), 12);
    EXPECT_EQ(Ed->MarkerOfRow(40), -1);
    EXPECT_EQ(Ed->GetMarker(5), 12);
}

TEST_F(Keyboard, PageKeys)
{
    Open(Counting(100 * N), 400);
    // Size the control to show exactly 20 rows.
    Ed->resize(800, 20 * Ed->RowHeight() + Ed->height() - Ed->viewport()->height());
    ASSERT_EQ(Ed->VisibleRowCount(), 20);
    MoveTo(3 * N, false);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Ed->TopRow(), 19);
    EXPECT_EQ(Ed->Row(), 22);
    for (int i = 0; i < 5; ++i) Key(Qt::Key_PageDown);
    EXPECT_EQ(Ed->TopRow(), 80);
    EXPECT_EQ(Ed->Row(), 99);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Ed->TopRow(), 61);
    EXPECT_EQ(Ed->Row(), 80);
    Key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Ed->Row(), 61);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Ed->Row(), 80);

    // Too low for one whole row: the page keys still move by a row, never up or off the grid.
    Ed->resize(800, Ed->height() - Ed->viewport()->height() + Ed->RowHeight() / 2);
    ASSERT_EQ(Ed->VisibleRowCount(), 0);
    MoveTo(0, false);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(Ed->Row(), 1);
    Key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Ed->Row(), Ed->TopRow());
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Ed->Row(), 0);
}

TEST_F(Keyboard, ShiftWithArrowsSelects)
{
    Open(Counting(64));
    MoveTo(2, true);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Ed->GetSelStart(), 2);
    EXPECT_EQ(Ed->GetSelEnd(), 5);
    EXPECT_EQ(Ed->SelCount(), 4);
    Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Ed->GetSelEnd(), 21);
    EXPECT_EQ(Ed->SelCount(), 20);
    // A plain arrow drops the selection.
    Key(Qt::Key_Left);
    EXPECT_EQ(Ed->SelCount(), 0);
    EXPECT_FALSE(Ed->Selecting());
}

TEST_F(Keyboard, InsertKeyTogglesModeCaretAndMarks)
{
    Open(Bytes(8));
    Type("1");
    ASSERT_TRUE(Ed->IsByteChanged(0));
    // Not allowed: the toggle flips, insert mode stays out of force.
    Key(Qt::Key_Insert);
    EXPECT_TRUE(Ed->InsertToggle());
    EXPECT_FALSE(Ed->IsInsertMode());
    EXPECT_EQ(Ed->CaretStyle(), csFull);
    EXPECT_EQ(Ed->ChangedBytes().Size(), 0);
    Key(Qt::Key_Insert);
    Ed->SetAllowInsertMode(true);
    Key(Qt::Key_Insert);
    EXPECT_TRUE(Ed->IsInsertMode());
    EXPECT_EQ(Ed->CaretStyle(), csLeftLine);
    Ed->SetAutoCaretMode(false);
    Key(Qt::Key_Insert);
    EXPECT_FALSE(Ed->IsInsertMode());
    EXPECT_EQ(Ed->CaretStyle(), csLeftLine);
    Ed->SetAutoCaretMode(true);
    EXPECT_EQ(Ed->CaretStyle(), csFull);
    // Insert types nothing and is not passed on.
    EXPECT_EQ(Ed->GetMemory(0), 0x10);
}
