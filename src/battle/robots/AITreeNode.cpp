/*
 * Walks the behaviour tree by nested calls that pass the same actor down, each boolean answer
 * deciding whether later siblings run; no position is kept, so every walk starts again at the
 * first child.
 */
#include "battle/robots/AITreeNode.h"

bool AITreeRoot::Execute(EntityActor& entity) {
    return root && root->Execute(entity);
}

bool CompositeNode::Execute(EntityActor& /*entity*/) {
    return true;
}

bool SelectorNode::Execute(EntityActor& entity) {
    for (const AINodePtr& node : childs) {
        // A null child is skipped here, whereas in a sequence it counts as a failure.
        if (node && node->Execute(entity)) {
            return true;
        }
    }
    return false;
}

bool SequenceNode::Execute(EntityActor& entity) {
    for (const AINodePtr& node : childs) {
        if (!node || !node->Execute(entity)) {
            return false;
        }
    }
    return true;
}

bool NotNode::Execute(EntityActor& entity) {
    return !(child && child->Execute(entity));
}

bool ConditionNode::Execute(EntityActor& /*entity*/) {
    return true;
}

bool ActionNode::Execute(EntityActor& /*entity*/) {
    return true;
}

bool TrueNode::Execute(EntityActor& /*entity*/) {
    return true;
}
