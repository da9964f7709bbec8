// Platform services the control and the application rely on: error texts,
// number conversion, the message-box rule, code pages and colours.
#include "Application.h"
#include "CodePage.h"
#include "Colors.h"
#include "Exceptions.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(Platform, InOutErrorTexts)
{
    struct Case { int code; const char* text; };
    // Code 32 stands for those without a text of their own: they get the general text with the
    // number in it.
    for (Case c : {Case{2, "Datei nicht gefunden"}, Case{3, "Ungültiger Dateiname"}, Case{4, "Zu viele geöffnete Dateien"},
                   Case{5, "Dateizugriff verweigert"}, Case{100, "Versuch hinter dem Dateiende zu lesen"},
                   Case{101, "Zu wenig Speicherplatz"}, Case{106, "Ungültige numerische Eingabe"},
                   Case{32, "E/A-Fehler 32"}})
        EXPECT_EQ(EInOutError(c.code).Message, c.text);
}

TEST(Platform, StrToInt)
{
    EXPECT_EQ(StrToInt("12000"), 12000);
    EXPECT_EQ(StrToInt("-5"), -5);
    // Nothing, digits with a letter after them, no digits at all, and a number too large for 32
    // bits.
    for (const char* bad : {"", "12a", "abc", "99999999999"}) {
        try {
            StrToInt(bad);
            // Reached only when no exception came; the loop still tries the remaining texts.
            ADD_FAILURE() << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message, std::string("'") + bad + "' ist kein gültiger Integerwert");
        }
    }
}

// The stop is added when the last character has a higher code than '.' (0x2E). So 'x' and '?'
// (0x3F) get one, while '.' itself and '!' (0x21) do not.
TEST(Platform, DefaultHandlerAppendsFullStopAfterLaterCharacters)
{
    EXPECT_EQ(TApplication::ExceptionText(Exception("Invalid GetMemory index")), "Invalid GetMemory index.");
    EXPECT_EQ(TApplication::ExceptionText(Exception("Fertig.")), "Fertig.");
    EXPECT_EQ(TApplication::ExceptionText(Exception("Wirklich?")), "Wirklich?.");
    EXPECT_EQ(TApplication::ExceptionText(Exception("Ende!")), "Ende!") << "'!' sorts before '.'";
}

TEST(Platform, CodePages)
{
    EXPECT_EQ(OemToAnsiByte(0), 0);
    EXPECT_EQ(AnsiToOemByte(0), 0);
    EXPECT_EQ(OemToAnsiByte(0x8E), 0xC4); // Ä
    EXPECT_EQ(AnsiToOemByte(0xC4), 0x8E);
    EXPECT_EQ(OemToAnsiByte(0xE1), 0xDF); // ß
    EXPECT_EQ(AnsiToOemByte('A'), 'A');
    EXPECT_EQ(AnsiToOemByte(0x80), '?') << "the euro sign has no code in code page 850";
    EXPECT_EQ(AnsiLower('A'), 'a');
    EXPECT_EQ(AnsiLower(0xC4), 0xE4);
    // Capitals from 0xC0 to 0xDE have their small letter 0x20 higher, as 0xC4 has 0xE4. By that
    // sum 0xD7 would become 0xF7, the division sign, so it must be left out.
    EXPECT_EQ(AnsiLower(0xD7), 0xD7) << "the multiplication sign has no lower case";
    EXPECT_EQ(AnsiToUnicode(0x80), QChar(0x20AC));
    EXPECT_EQ(UnicodeToAnsi(QChar(0x20AC)), 0x80);
}

TEST(Colors, InvertAndDefaults)
{
    EXPECT_EQ(InvertColor(0x00800000), 0x007FFFFFu);
    // The constant's own low bytes, 0x000005, are inverted, not the colour the system shows for
    // it: 0xFFFFFF - 5 = 0xFFFFFA.
    EXPECT_EQ(InvertColor(clWindow), 0x00FFFFFAu);
    THexEditor editor;
    TColors& colors = *editor.Colors();
    EXPECT_EQ(colors.OddColumn(), clBlue);
    EXPECT_EQ(colors.InvertedOddColumn(), 0x0000FFFFu);
    EXPECT_EQ(colors.InvertedEvenColumn(), 0x007FFFFFu);
    EXPECT_EQ(colors.ChangedBackground(), 0x00A8FFFFu);
    colors.SetEvenColumn(0x00123456);
    // The inverted colour must follow its setter and not stay at the default: 0xFFFFFF - 0x123456
    // = 0xEDCBA9.
    EXPECT_EQ(colors.InvertedEvenColumn(), InvertColor(0x00123456));
    colors.SetBackground(clWhite);
    EXPECT_EQ(editor.Color(), clWhite) << "the editor's own colour follows the background";
}
