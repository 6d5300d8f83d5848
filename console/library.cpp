// Keeps the console library buildable while it has no sources of its own.
namespace starhop::console_library {}
