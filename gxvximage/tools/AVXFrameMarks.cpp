#include "tools/AVXFrameMarks.h"

#include "host/model/ATransparentBitmap.h"

#include <memory>
#include <new>

namespace {

class AFrameMarkHolder {
public:
    int m_mark = kFrameUnmarked;

protected:
    ~AFrameMarkHolder() = default;
};

// A host bitmap of kind Base that carries a mark. It keeps Base's class name, so the host
// stores, copies and draws it as a frame like any other; a copy made by the host keeps the mark.
template <class Base>
class AMarkedFrame : public Base, public AFrameMarkHolder {
public:
    ARoot* createInstance() const override { return new (std::nothrow) AMarkedFrame<Base>(); }
    int deepCopy(const ARoot& source) override
    {
        if (!Base::deepCopy(source))
            return 0;
        if (auto* holder = dynamic_cast<const AFrameMarkHolder*>(&source))
            m_mark = holder->m_mark;
        return 1;
    }
};

}  // namespace

int getFrameMark(const ABitmap* frame)
{
    auto* holder = dynamic_cast<const AFrameMarkHolder*>(frame);
    return holder ? holder->m_mark : kFrameUnmarked;
}

ABitmap* newMarkedFrame(bool transparent, int mark)
{
    if (transparent) {
        auto* frame = new (std::nothrow) AMarkedFrame<ATransparentBitmap>();
        if (frame)
            frame->m_mark = mark;
        return frame;
    }
    auto* frame = new (std::nothrow) AMarkedFrame<ABitmap>();
    if (frame)
        frame->m_mark = mark;
    return frame;
}

ABitmap* newMarkedCopy(const ABitmap& source, int mark)
{
    const bool transparent = dynamic_cast<const ATransparentBitmap*>(&source) != nullptr;
    std::unique_ptr<ABitmap> copy(newMarkedFrame(transparent, mark));
    if (!copy || !copy->deepCopy(source))
        return nullptr;
    // The copy's mark is the one asked for, not the source's.
    auto* holder = dynamic_cast<AFrameMarkHolder*>(copy.get());
    holder->m_mark = mark;
    return copy.release();
}
