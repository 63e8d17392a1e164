/*
 * Builds small object trees and compares the transform getters with vectors worked out by hand.
 * Values go in through the local setters or the world setters and come back through both local and
 * world getters, so the conversion through the parent is exercised in both directions. The fixture
 * installs the headless engine before each test, because the test bodies create game objects
 * straight away. Directions are compared as vectors rather than as angles, since different angle
 * triples can describe one rotation.
 */
#include <gtest/gtest.h>

#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/core/Transform.h"

using namespace zuv;

namespace {

// The tolerance is absolute and per component, wide enough for expected values written with four
// decimals.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override { Headless::Install(); }
};

// The expected axes are world directions; the object under test has no parent, so its local
// rotation is its world rotation.
struct EulerCase {
    Vector3 euler;
    Vector3 forward;
    Vector3 up;
};

}  // namespace

// Angles turn about z, then x, then y; +z of the object is forward, +y up.
TEST_F(TransformTest, EulerAnglesGiveForwardAndUpAxes) {
    // A tilt by x gives forward (0, -sin x, cos x) and up (0, cos x, sin x). For -71 that is (0,
    // 0.9455, 0.3256) and (0, 0.3256, -0.9455).
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-71, 0, 0}, {0, 0.9455f, 0.3256f}, {0, 0.3256f, -0.9455f}},  // the camera's tilt
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // z first, then x: the roll does not move the forward axis that x then tilts.
        {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}},
        // y comes last: it swings the tilted up axis, not the forward axis that now lies on it.
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
    };
    // One object serves all cases, so setting the angles has to replace the previous rotation, not
    // add to it.
    GameObject* object = GameObject::Create("o");
    for (const EulerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        object->transform().SetLocalEulerAngles(c.euler);
        ExpectNear(object->transform().forward(), c.forward);
        ExpectNear(object->transform().up(), c.up);
        // The same angles are applied without a transform, which ties the quaternion's turn order
        // to the one the transform uses.
        ExpectNear(Quaternion::Euler(c.euler) * Vector3{0, 0, 1}, c.forward);
    }
}

TEST_F(TransformTest, EulerRoundTripsThroughQuaternion) {
    const Vector3 cases[] = {{10, 20, 30}, {-71, 0, 0}, {0, 0, 90}, {45, 135, 270}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // The angles themselves are not compared: 270 may come back as -90 and still be the same
        // rotation. What has to match is where both quaternions send a vector.
        Quaternion back = Quaternion::Euler(q.ToEuler());
        Vector3 v{0.3f, -0.5f, 0.8f};
        ExpectNear(back * v, q * v);
    }
}

TEST_F(TransformTest, WorldPoseGoesThroughParents) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", parent);
    parent->transform().SetLocalPosition({100, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 10});

    // The parent scales, then rotates, then moves: (0, 0, 10) becomes (0, 0, 20), a quarter turn
    // about y makes it (20, 0, 0), and adding 100 gives x = 120.
    ExpectNear(child->transform().position(), {120, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});

    child->transform().SetZ(-5);  // world z; x and y stay
    ExpectNear(child->transform().position(), {120, 0, -5});
    child->transform().SetPosition({100, 3, 0});
    // The way back undoes those steps in reverse: (100, 3, 0) less the parent's position is (0, 3,
    // 0), the turn about y leaves it alone, and halving gives 1.5.
    ExpectNear(child->transform().localPosition(), {0, 1.5f, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseUnlessTold) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* child = GameObject::Create("child", a);
    a->transform().SetLocalPosition({10, 20, 30});
    a->transform().SetLocalEulerAngles({0, 0, 45});
    a->transform().SetLocalScale({2, 2, 2});
    b->transform().SetLocalPosition({-5, 0, 0});
    b->transform().SetLocalEulerAngles({30, 60, 0});
    b->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    child->transform().SetLocalPosition({1, 2, 3});
    child->transform().SetLocalEulerAngles({-71, 0, 0});

    // Taken before the move, as these world values are what the new local values must reproduce.
    Vector3 position = child->transform().position();
    Vector3 forward = child->transform().forward();
    Vector3 up = child->transform().up();
    Vector3 scale = child->transform().lossyScale();

    // Keeping the pose means recomputing the local values: a world scale of 2 under a parent
    // scaled by 0.5 needs a local scale of 4.
    child->transform().SetParent(&b->transform());
    EXPECT_EQ(child->transform().parent(), &b->transform());
    EXPECT_EQ(a->transform().childCount(), 0);
    EXPECT_EQ(b->transform().GetChild(0), &child->transform());
    ExpectNear(child->transform().position(), position);
    ExpectNear(child->transform().forward(), forward);
    ExpectNear(child->transform().up(), up);
    ExpectNear(child->transform().lossyScale(), scale);

    child->transform().SetParent(nullptr);
    // With no parent, local and world space are the same, so the local position now has to equal
    // the saved world position.
    ExpectNear(child->transform().localPosition(), position);
    ExpectNear(child->transform().forward(), forward);

    // Without keeping the pose, the local values carry over as they are.
    child->transform().SetLocalPosition({1, 2, 3});
    child->transform().SetParent(&a->transform(), false);
    ExpectNear(child->transform().localPosition(), {1, 2, 3});
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndCanBeFound) {
    GameObject* root = GameObject::Create("Canvas");
    GameObject* first = GameObject::Create("Score", root);
    GameObject* second = GameObject::Create("Stars", root);
    GameObject* label = GameObject::Create("Label", second);
    EXPECT_EQ(root->transform().childCount(), 2);
    EXPECT_EQ(root->transform().GetChild(0), &first->transform());
    EXPECT_EQ(second->transform().GetSiblingIndex(), 1);
    // The path starts below the object it is called on, with a slash between levels; a path that
    // leads nowhere gives null.
    EXPECT_EQ(root->Find("Stars/Label"), label);
    EXPECT_EQ(root->Find("Stars/Nothing"), nullptr);

    // A re-parented object goes last among its new siblings.
    first->transform().SetParent(&second->transform());
    // Label already holds index 0, so the newcomer gets index 1.
    EXPECT_EQ(second->transform().GetChild(1), &first->transform());
}
