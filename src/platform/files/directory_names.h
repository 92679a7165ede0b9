// The names in a directory, read without allocating: the entries come
// straight from the system into a buffer on the stack.
#pragma once

namespace hs {

// Calls each(name, data) for every entry of the directory ("." and ".."
// among them), in the order the directory lists them. False when the
// directory cannot be opened.
bool for_each_name(const char* directory, void (*each)(const char* name, void* data), void* data);

// The same with each(name) of any callable.
template <typename Each>
bool for_each_name(const char* directory, const Each& each) {
    return for_each_name(
        directory, [](const char* name, void* data) { (*static_cast<const Each*>(data))(name); },
        const_cast<Each*>(&each));
}

}  // namespace hs
