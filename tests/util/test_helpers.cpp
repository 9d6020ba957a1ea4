// Folder, text and file-type helpers, and the code page of the short strings.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include "support/files.h"
#include "support/temp_home.h"
#include "util/ansi_codepage.h"
#include "util/helpers.h"

using namespace quorvel;

// Each row runs ReplaceText once. An empty search text leaves the input unchanged, and a search
// longer than the text finds nothing.
TEST(ReplaceText, Table) {
    struct Case {
        const char16_t *text, *from, *to;
        TextCase textCase;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"a-b-c", u"-", u"+", TextCase::Exact, u"a+b+c"},
        {u"aaa", u"aa", u"b", TextCase::Exact, u"ba"}, // matches never overlap
        {u"x", u"x", u"xx", TextCase::Exact, u"xx"},   // inserted text is not searched again
        {u"abc", u"", u"z", TextCase::Exact, u"abc"},
        {u"ab", u"abc", u"z", TextCase::Exact, u"ab"},
        {u"ABC abc", u"b", u"-", TextCase::IgnoreAsciiCase, u"A-C a-c"},
        {u"ABC abc", u"b", u"-", TextCase::Exact, u"ABC a-c"},
        {u"É é", u"é", u"e", TextCase::IgnoreAsciiCase, u"É e"}, // only a-z fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceText(QString::fromUtf16(c.text), QString::fromUtf16(c.from),
                              QString::fromUtf16(c.to), c.textCase),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
    }
}

// Only the extension after the last dot counts, compared without case: .jpeg, .jpg, .png, .tif and
// .gif pass while .tiff and .bmp do not, and a folder named like an image does not make the file
// one.
TEST(IsImageFileName, StillImagesByExtensionOnly) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"photo.jpeg", true},
        {u"back.Png", true},
        {u"\"C:\\media\\back.Png\"", true},
        {u"a.JPG", true},
        {u"a.tif", true},
        {u"a.gif", true},
        {u"clip.mp4", false},
        {u"scan.tiff", false},
        {u"image.bmp", false},
        {u"nodot", false},
        {u"", false},
        {u"back.png\"", false}, // only a leading quote triggers the removal
        {u"C:\\pics.jpg\\movie", false},
        {u"/home/op/pics.jpg/movie", false},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(IsImageFileName(QString::fromUtf16(name)), expected)
            << QString::fromUtf16(name).toStdString();
    }
}

// TempHome must live for the whole test so that the folder is created inside its data home.
// Results use native separators and end with a separator.
TEST(Folders, UserDataFolderIsCreatedUnderTheDataHome) {
    test::TempHome home;
    const QString folder = GetUserDataFolder(QStringLiteral("Strevia"));
    EXPECT_EQ(folder, test::Native(home.DataHome() + QStringLiteral("/Strevia/")));
    EXPECT_TRUE(FolderExists(folder));
    // With no subfolder the folder is named after the executable.
    EXPECT_EQ(GetUserDataFolder(QString()),
              test::Native(home.DataHome() + u'/' + ExecutableBaseName() + u'/'));
    // The executable here is this test binary, so the unnamed folder above ends in test_helpers.
    EXPECT_EQ(ExecutableBaseName(), QStringLiteral("test_helpers"));
}

TEST(Folders, ForceFolderMakesEveryLevelAndRefusesAnEmptyPath) {
    test::TempHome home;
    const QString deep = home.Path() + QStringLiteral("/a/b/c");
    EXPECT_FALSE(FolderExists(deep));
    EXPECT_TRUE(ForceFolder(deep));
    EXPECT_TRUE(FolderExists(deep));
    // An empty path throws std::invalid_argument rather than returning false, and creates nothing.
    EXPECT_THROW(ForceFolder(QString()), std::invalid_argument);
    EXPECT_FALSE(FolderExists(QString()));
}

TEST(Folders, SpecialFoldersHaveNoTrailingDelimiter) {
    test::TempHome home;
    // The application-data folder follows TempHome's redirect: the registry value on Windows and
    // the XDG data home elsewhere. An unknown id such as 12345 gives an empty string.
    EXPECT_EQ(GetSpecialFolder(kCsidlAppData), test::Native(home.DataHome()));
    EXPECT_FALSE(GetSpecialFolder(kCsidlCommonPictures).endsWith(u'/'));
    EXPECT_TRUE(GetSpecialFolder(12345).isEmpty());
}

TEST(WaitWithMessages, HandlesWaitingEventsEvenForZero) {
    int argc = 1;
    char name[] = "test_helpers";
    char* argv[] = {name, nullptr};
    // A QCoreApplication must exist for the zero-delay timer to be queued and run;
    // WaitWithMessages(0) still dispatches it before returning.
    QCoreApplication app(argc, argv);
    bool ran = false;
    QTimer::singleShot(0, &app, [&ran] { ran = true; });
    WaitWithMessages(0);
    EXPECT_TRUE(ran);
}

// Bytes 1 to 255 go to text and back unchanged. 0x80 and 0x99 map to the euro and trade mark signs
// as in Windows-1252, and ã and the en dash map back to 0xE3 and 0x96.
TEST(AnsiCodePage, RoundTripsWindows1252AndReplacesTheRest) {
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        all.append(static_cast<char>(b));
    }
    EXPECT_EQ(UnicodeToAnsi(AnsiToUnicode(all)), all);
    EXPECT_EQ(AnsiToUnicode(QByteArray("\x80\x99", 2)), QStringLiteral("€™"));
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("São Paulo – ok")), QByteArray("S\xE3o Paulo \x96 ok"));
    EXPECT_EQ(UnicodeToAnsi(QStringLiteral("Ω😀")), QByteArray("??")); // one byte per character
}
