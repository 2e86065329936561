set(BRANNOVAL_STATE_SOURCES
    state/AtomicFileWrite.cpp
    state/LeadingInteger.cpp
    state/StateXml.cpp
    state/StrictUtf8.cpp
    state/UntrustedFile.cpp
    state/UntrustedXml.cpp
    state/UserFolders.cpp)
