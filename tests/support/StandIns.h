#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <utility>
#include <vector>

// Sets environment variables for the life of the object and puts the old
// values back afterwards.
class EnvGuard {
  public:
    ~EnvGuard() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                qputenv(it->first.constData(), *it->second);
            else
                qunsetenv(it->first.constData());
        }
    }
    void set(const char* name, const QString& value) {
        save(name);
        qputenv(name, value.toLocal8Bit());
    }
    void unset(const char* name) {
        save(name);
        qunsetenv(name);
    }

  private:
    void save(const char* name) {
        m_saved.emplace_back(QByteArray(name), qEnvironmentVariableIsSet(name)
                                                   ? std::optional<QByteArray>(qgetenv(name))
                                                   : std::nullopt);
    }
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

inline void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Each argument the stand-in received, one per line of its record.
inline QStringList recordedArgs(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(f.readAll()).split(QLatin1Char('\0'));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// A folder with stand-in programs put first on PATH. Each stand-in writes
// its arguments, NUL-separated, to "<name>.args" and exits with the code in
// $QM_STANDIN_EXIT ("kill" ends it by a signal instead, "sleep" keeps it
// running for a while after recording its process id).
struct StandIns {
    QTemporaryDir dir;
    EnvGuard env;

    StandIns() { env.set("PATH", dir.path() + QStringLiteral(":/usr/bin:/bin")); }
    void add(const QString& name) {
        writeScript(dir.filePath(name), "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.args\"\n"
                                        "case \"$QM_STANDIN_EXIT\" in\n"
                                        "  kill) kill -TERM $$ ;;\n"
                                        "  sleep) echo $$ > \"$0.pid\"; exec sleep 30 ;;\n"
                                        "esac\n"
                                        "exit ${QM_STANDIN_EXIT:-0}\n");
    }
    QStringList args(const QString& name) const {
        return recordedArgs(dir.filePath(name + QStringLiteral(".args")));
    }
    bool ran(const QString& name) const {
        return QFile::exists(dir.filePath(name + QStringLiteral(".args")));
    }
    void forget(const QString& name) { QFile::remove(dir.filePath(name + QStringLiteral(".args"))); }
};
