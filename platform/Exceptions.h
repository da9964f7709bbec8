#pragma once
// The framework's exception classes: every failure of a run is one of these
// and ends up in the application's default handler.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// In/out error of the untyped file routines; the message is the German text
// for the operating-system error code.
class EInOutError : public Exception {
public:
    explicit EInOutError(int code);
    int ErrorCode;
};

// A pipe, socket or device where a file to read was expected; the message
// names the kind: "Keine reguläre Datei, sondern ein Gerät".
class ENotRegularFile : public EInOutError {
public:
    explicit ENotRegularFile(const std::string& kind);
};

// German text of an in/out error code ("E/A-Fehler %d" for unknown codes).
std::string InOutErrorText(int code);

// Maps an errno value to the in/out error code of the file routines.
int InOutCodeFromErrno(int err);

// The in/out error of an errno for saving, where a read-only file system and
// a name too long are told apart from the codes they share ("Dateizugriff
// verweigert", "Ungültiger Dateiname").
EInOutError SaveErrorFromErrno(int err);

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Raised when a file stream cannot create its file.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// Decimal text to integer; raises EConvertError "'%s' ist kein gültiger Integerwert".
int StrToInt(const std::string& text);
