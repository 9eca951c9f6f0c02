#include "opengl/MOpenGLTexture.h"

#include "threads/MLock.h"

namespace
{
struct DeletionQueue
{
    MLock lock;
    std::vector<unsigned int> names;
};

// Built on first use and never destroyed: images held by static objects may
// die after this translation unit's statics would have.
DeletionQueue& Queue()
{
    static DeletionQueue* const queue = new DeletionQueue;
    return *queue;
}
} // namespace

MOpenGLTexture::~MOpenGLTexture()
{
    DeletionQueue& queue = Queue();
    MLockerT<1> locker(queue.lock, true, 1);
    // A destructor cannot report a failed allocation; the name is then lost
    // and the texture stays allocated in the GL until the context goes.
    try
    {
        queue.names.push_back(Name);
    }
    catch (...)
    {
    }
}

void MOpenGLTexture::TakeDeletedNames(std::vector<unsigned int>& names)
{
    DeletionQueue& queue = Queue();
    MLockerT<1> locker(queue.lock, true, 1);
    names.insert(names.end(), queue.names.begin(), queue.names.end());
    queue.names.clear();
}
