// Reference counting shared by every kit object. A new object starts with one
// reference, owned by its creator; whoever stores an object (a world, a body, a
// cache) takes a reference of its own, and the last release deletes it.
#pragma once

namespace phys {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void AddReference();
    void RemoveReference();
    int ReferenceCount() const { return m_references; }

protected:
    virtual ~Object() = default;

private:
    int m_references = 1;
};

}  // namespace phys
