/*
 * Keeps a plain, non-atomic count, so threads sharing an object must serialise their calls to it.
 */
#include "platform/physkit/object.h"

#include "platform/physkit/messages.h"

namespace phys {

void Object::AddReference() { ++m_references; }

void Object::RemoveReference() {
    if (m_references <= 0) {
        Report("object released more often than it was referenced");
        return;
    }
    if (--m_references == 0) {
        delete this;
    }
}

}  // namespace phys
