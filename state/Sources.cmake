set(BRANNOVAL_STATE_SOURCES
    state/StateXml.cpp
    state/UntrustedXml.cpp
    state/UserFolders.cpp)
