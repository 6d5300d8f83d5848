// Component look-ups by type: the fast cast must answer exactly what dynamic_cast answers, for
// bases, for classes at an offset inside their component, and for many types at once.
#include "engine/component_cast.h"

#include <gtest/gtest.h>

#include <utility>

#include "engine/game_object.h"
#include "tests/support/engine_test.h"

namespace {

using engine::Component;
using engine::ComponentCast;
using engine::GameObject;

class Base : public Component {};
class Derived : public Base {};
// Component is not the first base: the Listener part sits at an offset from the Component part.
class Listener {
public:
    virtual ~Listener() = default;
    double heard = 0;
};
class WithOffset : public Listener, public Base {};

template <int N>
class Numbered : public Component {};

class ComponentCastTest : public EngineTest {};

TEST_F(ComponentCastTest, AnswersWhatDynamicCastAnswers) {
    GameObject& object = GameObject::Create("object");
    Derived& derived = object.AddComponent<Derived>();
    WithOffset& offset = object.AddComponent<WithOffset>();
    for (int round = 0; round < 3; ++round) {  // the first round learns, the others look up
        EXPECT_EQ(ComponentCast<Base>(&derived), &derived);
        EXPECT_EQ(ComponentCast<Derived>(&derived), &derived);
        EXPECT_EQ(ComponentCast<WithOffset>(&derived), nullptr);
        EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(static_cast<Base*>(&offset))),
                  static_cast<Base*>(&offset));
        EXPECT_EQ(ComponentCast<WithOffset>(static_cast<Component*>(static_cast<Base*>(&offset))), &offset);
        EXPECT_EQ(ComponentCast<Derived>(static_cast<Component*>(static_cast<Base*>(&offset))), nullptr);
        EXPECT_EQ(ComponentCast<const Base>(&derived), &derived);
        EXPECT_EQ(ComponentCast<Base>(nullptr), nullptr);
    }
    EXPECT_EQ(object.GetComponent<WithOffset>(), &offset);
    EXPECT_EQ(object.GetComponent<Base>(), &derived);  // the first that is a Base
}

template <int... N>
void AddNumbered(GameObject& object, std::integer_sequence<int, N...> /*numbers*/) {
    (object.AddComponent<Numbered<N>>(), ...);
}

template <int... N>
int CountFound(GameObject& object, std::integer_sequence<int, N...> /*numbers*/) {
    return ((object.GetComponent<Numbered<N>>() != nullptr ? 1 : 0) + ...);
}

TEST_F(ComponentCastTest, ManyTypesSharingTheTableStayExact) {
    GameObject& object = GameObject::Create("many");
    constexpr auto kTypes = std::make_integer_sequence<int, 150>{};  // more types than table slots
    AddNumbered(object, kTypes);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(CountFound(object, kTypes), 150);
        EXPECT_EQ(object.GetComponent<Derived>(), nullptr);
    }
    GameObject& other = GameObject::Create("other");
    EXPECT_EQ(CountFound(other, kTypes), 0);
}

}  // namespace
