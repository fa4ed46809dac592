#pragma once

#include <QString>
#include <QVariant>

// The answer to one method call on a channel: success with a value (an invalid QVariant is "null"),
// an error with a code and message, or "not implemented" for a method the other side does not know.
struct MethodReply {
    enum class Kind { success, error, notImplemented };

    Kind kind = Kind::success;
    QVariant value;
    QString errorCode;
    QString errorMessage;

    static MethodReply success(const QVariant& value = {}) { return {Kind::success, value, {}, {}}; }
    static MethodReply error(const QString& code, const QString& message = {}) {
        return {Kind::error, {}, code, message};
    }
    static MethodReply notImplemented() { return {Kind::notImplemented, {}, {}, {}}; }

    bool isSuccess() const { return kind == Kind::success; }
};
