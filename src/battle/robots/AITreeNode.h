// The behaviour-tree framework of the robots: a node answers true or false for one robot's actor.
//
// Composite nodes walk their children in order: a SelectorNode until one answers true (true; false
// when none does, an empty one answers false), a SequenceNode until one answers false (false; true
// when all do, an empty one answers true). A NotNode negates its one child. Condition and action
// leaves derive from ConditionNode and ActionNode, whose own answer is true. A node object may be
// attached at several places of a tree; a tree holds no state of its own, everything a robot
// remembers lives on its actor and its BlackBoard.
//
// Thread: main thread only. Lifetime: a tree owns its nodes (shared, since nodes are attached at
// several places) and lives as long as its root.
#pragma once

#include <memory>
#include <vector>

class EntityActor;

class IAITreeNode {
public:
    virtual ~IAITreeNode() = default;
    virtual bool Execute(EntityActor& entity) = 0;
};

using AINodePtr = std::shared_ptr<IAITreeNode>;

class AITreeRoot : public IAITreeNode {
public:
    // root.Execute(entity); false without a root.
    bool Execute(EntityActor& entity) final;
    // Sets the root (replaces an earlier one).
    void AddChild(AINodePtr node) { root = std::move(node); }

    AINodePtr root;
};

class CompositeNode : public IAITreeNode {
public:
    bool Execute(EntityActor& entity) override;
    // Appends node to the children.
    void AddChild(AINodePtr node) { childs.push_back(std::move(node)); }

    std::vector<AINodePtr> childs;
};

class SelectorNode : public CompositeNode {
public:
    bool Execute(EntityActor& entity) override;
};

class SequenceNode : public CompositeNode {
public:
    bool Execute(EntityActor& entity) override;
};

class NotNode : public IAITreeNode {
public:
    // The negation of the child's answer (a missing child counts as false).
    bool Execute(EntityActor& entity) override;
    // Sets the child (replaces an earlier one).
    void AddChild(AINodePtr node) { child = std::move(node); }

    AINodePtr child;
};

class ConditionNode : public IAITreeNode {
public:
    bool Execute(EntityActor& entity) override;
};

class ActionNode : public IAITreeNode {
public:
    bool Execute(EntityActor& entity) override;
};

class TrueNode : public ActionNode {
public:
    bool Execute(EntityActor& entity) override;
};
