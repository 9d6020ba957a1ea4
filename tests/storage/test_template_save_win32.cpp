// Saving a template on Windows while the switcher holds the old one open, as a reader on Windows
// does: the file cannot be replaced then, and the slot must still end with the whole new template,
// or keep the whole old one when even writing into it is refused.

#include <gtest/gtest.h>

#include "util/windows_lean_win32.h"

#include <QDir>

#include <cstring>

#include "storage/template_file.h"
#include "support/files.h"
#include "support/pip_fixtures.h"
#include "support/temp_home.h"

using namespace quorvel;

namespace {

QByteArray Bytes(const TPipSetup& setup) {
    return QByteArray(reinterpret_cast<const char*>(&setup), sizeof setup);
}

// The switcher's read handle on the file, with the sharing it allows others.
class Reader {
public:
    Reader(const QString& path, DWORD share)
        : m_handle(CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ, share,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Reader() {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CloseHandle(m_handle);
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    bool open() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

QStringList FolderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// Slot `slot`'s template saved once, and the layout of the next save.
struct TemplateSaveOnWindows : ::testing::Test {
    void SaveFirst(int slot) {
        name = TemplateFileName(slot, 1, {1920, 1080});
        path = StreviaDataFolder() + name;
        before = InitialPipSetup();
        before[0] = test::ShownPip(10, 20, 300, 200);
        SaveTemplateFile(name, before);
        after = before;
        after[1] = test::ShownPip(900, 500, 640, 360);
    }
    test::TempHome home;
    QString name;
    QString path;
    TPipSetup before{};
    TPipSetup after{};
};

TEST_F(TemplateSaveOnWindows, AReaderThatSharesWritingStillGetsTheWholeNewTemplate) {
    SaveFirst(1);
    Reader switcher(path, FILE_SHARE_READ | FILE_SHARE_WRITE); // no FILE_SHARE_DELETE: no replace
    ASSERT_TRUE(switcher.open());
    EXPECT_NO_THROW(SaveTemplateFile(name, after));
    EXPECT_EQ(test::ReadAll(path), Bytes(after));
    EXPECT_EQ(FolderEntries(StreviaDataFolder()), QStringList{name}) << "a temporary file was left";
}

TEST_F(TemplateSaveOnWindows, AReaderThatSharesNothingKeepsTheOldTemplateAndTheSaveSaysSo) {
    SaveFirst(2);
    Reader switcher(path, FILE_SHARE_READ);
    ASSERT_TRUE(switcher.open());
    try {
        SaveTemplateFile(name, after);
        ADD_FAILURE() << "the save reported success";
    } catch (const TemplateSaveError& error) {
        EXPECT_NE(std::strstr(error.what(), "PIPTemplate_1920x1080 _2.DAT"), nullptr)
            << error.what();
    }
    EXPECT_EQ(test::ReadAll(path), Bytes(before));
    EXPECT_EQ(FolderEntries(StreviaDataFolder()), QStringList{name}) << "a temporary file was left";
}
