/*
 * Redirects where the program looks for per-user data into a QTemporaryDir for the life of one
 * object. TempHome saves XDG_DATA_HOME, XDG_CONFIG_HOME and HOME, points them at "data", "config"
 * and the temporary folder itself, and creates only "data". On Windows it also holds an
 * AppDataRedirect, which rewrites the "AppData" registry value and later restores it, or deletes
 * it if it was absent. Tear-down runs in reverse: the destructor body restores the environment,
 * then the redirect is destroyed, then the temporary folder is removed.
 */
#pragma once
// Points the user's application-data folder at a fresh temporary folder for as long as it lives,
// so that tests never touch the real Strevia folder of the machine: on Linux the XDG data home
// (and HOME), on Windows the user's "AppData" shell folder, which SHGetFolderPathW reads.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include "util/windows_lean_win32.h"
#endif

namespace quorvel::test {

#ifdef _WIN32
// The user's "AppData" shell folder, set for the life of the object and then put back.
class AppDataRedirect {
public:
    explicit AppDataRedirect(const QString& folder) {
        // Opens the key, creating it if absent; on failure m_key is nulled, so the destructor
        // leaves the registry alone and the redirect does nothing.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        DWORD type = 0;
        DWORD size = 0;
        // The first query passes no buffer, only to learn the type and byte size; if the value is
        // missing, m_old stays empty and the destructor deletes the value instead of restoring it.
        if (RegQueryValueExW(m_key, L"AppData", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::vector<BYTE> data(size);
            RegQueryValueExW(m_key, L"AppData", nullptr, &type, data.data(), &size);
            m_old = Value{type, std::move(data)};
        }
        const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
        // The byte count includes the terminating null: a 20-character path gives (20 + 1) * 2 =
        // 42 bytes with Windows' 2-byte wchar_t.
        RegSetValueExW(m_key, L"AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    }
    ~AppDataRedirect() {
        if (m_key == nullptr) {
            return;
        }
        if (m_old) {
            // Writes back the saved type as well as the bytes, so a value of a type other than
            // REG_SZ comes back unchanged.
            RegSetValueExW(m_key, L"AppData", 0, m_old->type, m_old->data.data(),
                           static_cast<DWORD>(m_old->data.size()));
        } else {
            RegDeleteValueW(m_key, L"AppData");
        }
        RegCloseKey(m_key);
    }
    AppDataRedirect(const AppDataRedirect&) = delete;
    AppDataRedirect& operator=(const AppDataRedirect&) = delete;

private:
    static constexpr wchar_t kKey[] =
        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    struct Value {
        DWORD type;
        std::vector<BYTE> data;
    };
    HKEY m_key = nullptr;
    std::optional<Value> m_old;
};
#endif

class TempHome {
public:
    TempHome() {
        m_oldData = Save("XDG_DATA_HOME");
        m_oldHome = Save("HOME");
        m_oldConfig = Save("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", QDir(m_dir.path()).filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("HOME", m_dir.path().toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
#ifdef _WIN32
        m_appData.emplace(DataHome());
#endif
    }
    ~TempHome() {
        Restore("XDG_DATA_HOME", m_oldData);
        Restore("HOME", m_oldHome);
        Restore("XDG_CONFIG_HOME", m_oldConfig);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString Path() const {
        return m_dir.path();
    }
    QString DataHome() const {
        return QDir(m_dir.path()).filePath(QStringLiteral("data"));
    }
    QString Strevia() const {
        return DataHome() + QStringLiteral("/Strevia/");
    }

private:
    // Returns nullopt for an unset variable but an empty array for one set to empty, so Restore
    // can tell unsetting from setting back.
    static std::optional<QByteArray> Save(const char* name) {
        if (!qEnvironmentVariableIsSet(name)) {
            return std::nullopt;
        }
        return qgetenv(name);
    }
    static void Restore(const char* name, const std::optional<QByteArray>& old) {
        if (old) {
            qputenv(name, *old);
        } else {
            qunsetenv(name);
        }
    }

    QTemporaryDir m_dir;
    std::optional<QByteArray> m_oldData;
    std::optional<QByteArray> m_oldHome;
    std::optional<QByteArray> m_oldConfig;
#ifdef _WIN32
    std::optional<AppDataRedirect> m_appData;
#endif
};

} // namespace quorvel::test
