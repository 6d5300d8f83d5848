// Keeps the level library buildable while it has no sources of its own.
namespace starhop::level_library {}
