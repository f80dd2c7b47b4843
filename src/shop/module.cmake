# The shop library: the shop, top-up, bag and reward screens with the fragment rules and the item
# booking they share. It stands on ui (and what lies below it), beside battle and social, which it
# never includes; src/CMakeLists.txt makes the target, the .cpp files below src/shop are its sources.
# Links beyond ui's go here (none so far).
