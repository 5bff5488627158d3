// The daily log writer: one file per local calendar day, every entry a time-stamped line and a
// separator line, each entry opened, appended and closed on its own.
#pragma once

#include "tools/telvontools.h"

#include <QDateTime>

class clsLog : public _clsLog {
public:
    bool Enabled() const override { return m_enabled; }
    void setEnabled(bool value) override { m_enabled = value; }
    QString Path() const override { return m_path; }
    void setPath(const QString& value) override { m_path = value; }
    bool Info(QString strCaller, QString strMsg) override;
    bool Error(QString strCaller, QString strMsg) override;
    bool Warning(QString strCaller, QString strMsg) override;

protected:
    // The local clock; tests replace it to cross midnight.
    virtual QDateTime now() const;

private:
    bool writeEntry(const char* level, const QString& caller, const QString& msg);
    QString getLogFileName(const QDateTime& at) const;

    bool m_enabled = false;
    QString m_path;
};
