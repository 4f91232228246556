#pragma once
// What a lookup by name gave, remembered for the few names asked for again and again (a report reads the same
// fields and options for every row it prints). A name is known by where its characters are, so that finding
// it again costs neither a hash of its text nor a comparison: the copy kept shares an allocated text, which
// then can be neither changed nor freed while it is kept, and a text over characters it does not own (a
// literal) keeps them unchanged while any copy of it exists.

#include <QString>
#include <array>
#include <cstddef>
#include <utility>

namespace jet {

template <class Value, std::size_t N = 16> class NameMemo {
public:
    const Value* Find(const QString& name) const {
        for (const Entry& e : entries_)
            if (e.used && Same(e.name, name)) return &e.value;
        return nullptr;
    }
    // The oldest name kept gives way when all places are taken.
    void Keep(const QString& name, Value value) {
        entries_[next_] = Entry{name, std::move(value), true};
        next_ = (next_ + 1) % N;
    }
    void Clear() {
        entries_ = {};
        next_ = 0;
    }

private:
    struct Entry {
        QString name;
        Value value{};
        bool used = false;
    };
    static bool Same(const QString& kept, const QString& name) {
        if (kept.constData() != name.constData() || kept.size() != name.size()) return false;
        return kept.data_ptr().isSharedWith(name.data_ptr()) ||
               (!kept.data_ptr().isMutable() && !name.data_ptr().isMutable());
    }

    std::array<Entry, N> entries_;
    std::size_t next_ = 0;
};

} // namespace jet
