// The one up-call form of the suite: a lower layer states what it needs from the program above it
// as an interface, and reaches the one implementation through HostSlot<Interface, Detached>::Get().
// The program installs its implementation at start; until then (and in a test that installs
// nothing) the lower layer's detached implementation answers, so the layer never reaches upwards
// on its own.
//     using ControlHostSlot = HostSlot<ControlHost, DetachedControlHost>;
//     ControlHostSlot::Install(&MainWindowControlHost());   // the shell, at start
//     ControlHostSlot::Scoped host(testHost);                // a test, for its scope
// Installing may happen on one thread while another reads: the slot is one atomic pointer.
#pragma once

#include <atomic>

template <class Interface, class Detached>
class HostSlot {
public:
    static Interface& Get() { return *Current().load(); }

    // The host of the process from now on; null goes back to the detached one.
    static void Install(Interface* host) { Current().store(host ? host : &DetachedHost()); }

    // Installs a host for its scope and puts back the one it found.
    class Scoped {
    public:
        explicit Scoped(Interface& host) : saved_(&Get()) { Install(&host); }
        ~Scoped() { Install(saved_); }
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        Interface* saved_;
    };

private:
    static Interface& DetachedHost()
    {
        static Detached detached;
        return detached;
    }
    static std::atomic<Interface*>& Current()
    {
        static std::atomic<Interface*> current{&DetachedHost()};
        return current;
    }
};
