#pragma once

#include "imaging/draw/stretch.h"

// A row source that reads its rows from another one on demand: a part of
// it, say. It must be read as that one is, so the order its rows need is
// the other's, and no adaptor can say otherwise.
class RowAdaptor : public RowSource {
public:
    bool needsRowsInOrder() const final { return source_.needsRowsInOrder(); }

protected:
    explicit RowAdaptor(const RowSource& source) : source_(source) {}
    const RowSource& source() const { return source_; }

private:
    const RowSource& source_;
};
