// A failure with the number and description the error tail reports ("91 Object variable not
// set"). The database layer throws it with the engine's code and message; other code throws it
// with its own numbers.
#pragma once

#include <QString>
#include <exception>

class AppError : public std::exception {
public:
    AppError(int number, QString description)
        : m_number(number), m_description(std::move(description)), m_what(systemPart().toUtf8()) {}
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
    // The number in decimal, a blank, the description.
    QString systemPart() const { return QString::number(m_number) + QLatin1Char(' ') + m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};
