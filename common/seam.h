// The one seam form of the suite: a table of function pointers that holds the real calls by
// default, reached through Seam<Table>::Get(), and a scoped override for tests.
//
// An area declares its table as a struct of function pointers with a static Real() that returns
// the real calls, and reaches it as Seam<Table>::Get().entry(...). A test replaces entries for a
// scope only:
//     Seam<MachineTable>::Override machine;
//     machine->sleep = [](DWORD) {};
// and the previous table comes back when the override goes out of scope; overrides nest and
// restore in reverse order.
#pragma once

template <class Table>
class Seam {
public:
    // The live table: what the product calls.
    static Table& Get()
    {
        static Table live = Table::Real();
        return live;
    }

    // Replaces the live table for its scope and restores the table it found.
    class Override {
    public:
        Override() : saved_(Get()) {}
        explicit Override(const Table& replacement) : saved_(Get()) { Get() = replacement; }
        ~Override() { Get() = saved_; }
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
        Table* operator->() const { return &Get(); }
        Table& operator*() const { return Get(); }

    private:
        Table saved_;
    };
};
