# The 2-D physics over Box2D 2.4 (Debian's libbox2d-dev). Box2D stays out of the public headers, so
# it is linked privately.
find_package(box2d REQUIRED)
target_link_libraries(${LAYER_TARGET} PRIVATE box2d::box2d)
