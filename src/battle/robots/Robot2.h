// The robot tree that every robot of every battle walks: built once, on first use, and never
// changed afterwards. Its root is a selector of seven children: dodging bullets and traps, the
// target search (which always lets the walk go on), roaming without a target, fighting, keeping
// away, following, and moving. Four subtrees are single node objects attached at several places:
// jumping forward, jumping in place, turning at the map's edge, and moving.
//
// Thread: main thread only (one robot walks it at a time). Lifetime: from first use to the end of
// the run.
#pragma once

#include "battle/robots/AITreeNode.h"

class Robot2 : public AITreeRoot {
public:
    static Robot2& Instance();

    // Builds the tree.
    Robot2();
};
