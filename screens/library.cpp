// Keeps the screens library buildable while it has no sources of its own.
namespace starhop::screens_library {}
