// The group-information object: statistics that one group of a grouping
// chromosome keeps about its members (`groupinfo` -> `chipinfo` -> `zm2info`
// -> `zm3info`).
//
// Every group-order entry of a `groupoide` owns one, cloned from the global
// prototype `infoprototype`; the grouping code tells it of every change of
// its group through the virtual operations below, and asks it whether an
// object may join and whether the group may be injected into a crossover
// child.  The base class keeps nothing about its group: it accepts every
// object and every injection.
//
// Ownership: the entry that holds an object destroys it (`destroy`).  The
// link `entry` names that entry and is kept up to date by the grouping code
// when entries change places; it is never copied from another object.
//
// Copies: `copyfrom` is a typed copy.  Every class that adds fields
// overrides it, calls its base class's `copyfrom` first and then copies its
// own fields (deep copies of what it owns).  Both objects are of the same
// class: all information objects of a run are clones of one prototype.
//
// Threads: an information object is used by the thread that holds its
// individual.
#pragma once

#include <cstdint>
#include <cstdio>

struct groupcontents;

class groupinfo {
public:
    groupinfo() = default;
    virtual ~groupinfo() = default;
    groupinfo(const groupinfo&) = delete;
    groupinfo& operator=(const groupinfo&) = delete;

    // ---- virtual operations, in slot order ---------------------------------

    // A new default object of exactly this class, its size recorded; null
    // when memory ran out.
    virtual groupinfo* newobject();
    // Deleting destructor.
    virtual void destroy();
    // Takes over the other object's statistics; `entry` stays this object's.
    virtual void copyfrom(const groupinfo* other);
    // Object `obj` is about to join the group.
    virtual void beforeadd(uint32_t obj);
    // Object `obj` joined the group; `from` is the entry of the group it
    // left (the phantom's entry when it was unassigned).
    virtual void objectadded(uint32_t obj, groupcontents* from);
    // The group was emptied or cleared.
    virtual void reset();
    // May object `obj` join the group.
    virtual bool ok4obj(uint32_t obj);
    // May the group be injected into a crossover child.
    virtual bool isinjectable();
    // Its statistics to / from an open binary file; false on failure.
    virtual bool savebinary(FILE* file);
    virtual bool loadbinary(FILE* file);
    // After `copyfrom`, when this group's run was made a copy of the other's
    // (the grouping was copied): what rests on the run's order may be taken
    // over as well.
    virtual void runcopied(const groupinfo* other);
    // Bytes the object holds: its record and whatever it allocated.
    virtual uint64_t memoryneed() const { return objsize; }

    // Size of the object's class, recorded by `newobject`.
    uint16_t objsize = sizeof(groupinfo);
    // The group-order entry that holds this object; null while unheld.
    groupcontents* entry = nullptr;
};

// The prototype every group's information object is cloned from.  Start-up
// makes it (of the product's class); the process's grouping instance
// destroys it.
extern groupinfo* infoprototype;
