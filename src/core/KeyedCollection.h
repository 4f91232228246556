#pragma once
// A collection of windows keyed by a text (a document's path, letter case ignored), in the order they were
// added; position 1 is the first. The registries of open windows (colbills, coldims) are made from it. It
// holds the windows through `Holder` (a QPointer for a window the window system owns, a shared pointer for
// one the registry owns); it never loads, shows or unloads a window.

#include <QString>
#include <utility>
#include <vector>

// Errors of a collection, as its callers know them.
constexpr int kErrInvalidCall = 5;    // a key that is not registered
constexpr int kErrSubscript = 9;      // a position that is not registered
constexpr int kErrDuplicateKey = 457; // a key that is registered already

template <typename T, typename Holder> class KeyedCollection {
public:
    // Number of registered windows.
    int Count() const { return static_cast<int>(items_.size()); }

    // The window at a 1-based position, or under a key; nullptr and `err` set when there is none.
    T* Item(int position, int* err = nullptr) const {
        SetErr(err, 0);
        if (position < 1 || position > Count()) {
            SetErr(err, kErrSubscript);
            return nullptr;
        }
        return items_[position - 1].second.get();
    }
    T* Item(const QString& key, int* err = nullptr) const {
        SetErr(err, 0);
        const int i = IndexOf(key);
        if (i < 0) {
            SetErr(err, kErrInvalidCall);
            return nullptr;
        }
        return items_[i].second.get();
    }
    bool Contains(const QString& key) const { return IndexOf(key) >= 0; }

    // Unregisters the window with that key: 0, or kErrInvalidCall when the key is not registered.
    int Remove(const QString& key) {
        const int i = IndexOf(key);
        if (i < 0) return kErrInvalidCall;
        items_.erase(items_.begin() + i);
        return 0;
    }
    // Drops every entry.
    void Clear() { items_.clear(); }

protected:
    // Registers `window` under `key`, which the caller has checked is not registered yet.
    T* Insert(const QString& key, Holder window) {
        items_.emplace_back(key, std::move(window));
        return items_.back().second.get();
    }
    static void SetErr(int* err, int value) {
        if (err) *err = value;
    }

private:
    int IndexOf(const QString& key) const {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].first.compare(key, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    }

    std::vector<std::pair<QString, Holder>> items_;
};
