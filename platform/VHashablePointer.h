#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

// A shared, never-null handle to an object, equal to and hashed like the
// object's address, so that handles can key hashed sets. Constness is deep:
// a const handle gives only const access to the object.
template <typename T>
class VHashablePointer {
public:
    explicit VHashablePointer(T value) : object_(std::make_shared<T>(std::move(value))) {}

    T& operator*() { return *object_; }
    const T& operator*() const { return *object_; }
    T* operator->() { return object_.get(); }
    const T* operator->() const { return object_.get(); }
    const T* get() const { return object_.get(); }

    bool operator==(const VHashablePointer& other) const { return object_ == other.object_; }
    bool operator!=(const VHashablePointer& other) const { return object_ != other.object_; }

    std::size_t hash() const { return std::hash<const T*>()(object_.get()); }

private:
    std::shared_ptr<T> object_;
};

namespace std {
template <typename T>
struct hash<VHashablePointer<T>> {
    std::size_t operator()(const VHashablePointer<T>& pointer) const { return pointer.hash(); }
};
}  // namespace std
