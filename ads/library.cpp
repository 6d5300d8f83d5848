// Keeps the ads library buildable while it has no sources of its own.
namespace starhop::ads_library {}
