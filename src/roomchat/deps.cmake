# Outside libraries of the room chat: minizip unpacks the chat board page's updates.
set(KUV_ROOMCHAT_PRIVATE_DEPS deps::minizip)
