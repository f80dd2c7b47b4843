# Extra needs of the battle library (LAYER_TARGET = battle).

# The battle's key-frame records are the generated battle protocol's messages.
client_link(${LAYER_TARGET} net)
