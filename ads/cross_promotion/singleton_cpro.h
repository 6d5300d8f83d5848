#pragma once
// The cross-promotion module's singleton bases. The module was written to stand alone, so it
// names its own; here they are the game's find-or-create bases, which behave the same.
#include "services/singletons.h"

namespace starhop {

// A scene component with one live instance, found or created on first use.
template <class T>
using SingletonCpro = ComponentSingleton<T>;

// A plain object created on first use.
template <class T>
using SingletonCproObject = Singleton<T>;

}  // namespace starhop
