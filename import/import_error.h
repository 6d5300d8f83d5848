#pragma once
// What goes wrong while a song is imported; the text names the file and the cause.
#include <stdexcept>

namespace starhop {

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The import was asked to stop (the program quits); its part files are gone.
class ImportCancelled : public ImportError {
public:
    using ImportError::ImportError;
};

}  // namespace starhop
