#pragma once
// The run-time library's exception: a message and a help context. The
// maker's library puts a message number into the help context.
#include "rtl/AnsiString.h"

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(AnsiString message, int helpContext = 0)
        : Message(std::move(message)), HelpContext(helpContext) {}
    const char* what() const noexcept override { return Message.c_str(); }

    AnsiString Message;
    int HelpContext;
};

// Raised by the file stream when a file cannot be opened or created, and
// when a read or write moves fewer bytes than asked.
class EFOpenError : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };
class EWriteError : public Exception { using Exception::Exception; };
// Raised when a text is not the number it should be.
class EConvertError : public Exception { using Exception::Exception; };
// Raised when an index or a length is outside what it may be.
class ERangeError : public Exception { using Exception::Exception; };
