// A failure with the number and description the error tail reports ("91 Object variable not
// set"). The database layer throws it with the engine's code and message; other code throws it
// with its own numbers.
#pragma once

#include <QString>
#include <exception>

class AppError : public std::exception {
public:
    // Whose words the description is: the engine's or the system's (for the log and the error
    // window's details), or the program's own, written for the user to read as it stands.
    enum class Voice { System, Own };
    // path: the file the failure is about, when it is about one the user named or the program
    // makes (a backup's target, a new data file); the user is told of it in the program's words.
    AppError(int number, QString description, Voice voice = Voice::System, QString path = QString())
        : m_number(number), m_description(std::move(description)), m_voice(voice), m_path(std::move(path)),
          m_what(systemPart().toUtf8()) {}
    // The runtime errors raised in many places, each always with its one text.
    static AppError invalidArgument() { return AppError(5, QStringLiteral("Invalid procedure call or argument")); }
    static AppError overflow() { return AppError(6, QStringLiteral("Overflow")); }
    static AppError subscriptOutOfRange() { return AppError(9, QStringLiteral("Subscript out of range")); }
    static AppError typeMismatch() { return AppError(13, QStringLiteral("Type mismatch")); }
    static AppError objectNotSet() {
        return AppError(91, QStringLiteral("Object variable or With block variable not set"));
    }
    static AppError invalidUseOfNull() { return AppError(94, QStringLiteral("Invalid use of Null")); }

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    bool isOwnWords() const { return m_voice == Voice::Own; }
    const QString& path() const { return m_path; }
    // The number in decimal, a blank, the description.
    QString systemPart() const { return QString::number(m_number) + QLatin1Char(' ') + m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    Voice m_voice;
    QString m_path;
    QByteArray m_what;
};
