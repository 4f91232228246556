#pragma once
// The one implementation of an interface that a subsystem declares and a later one implements, so that the
// lower subsystem can call upwards without naming the higher one. The program installs every implementation
// once at start-up (app/Program.cpp); tests install fakes. Null while none is installed: the caller then
// behaves as if the window or output did not exist.

template <class Interface> class Service {
public:
    static Interface* Get() { return Slot(); }
    // Installs `implementation` (null removes it); gives the one installed before. The caller keeps it alive.
    static Interface* Install(Interface* implementation) {
        Interface* before = Slot();
        Slot() = implementation;
        return before;
    }

private:
    static Interface*& Slot() {
        static Interface* installed = nullptr;
        return installed;
    }
};
