<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
    <context>
        <name>GridCommands</name>
        <message numerus="yes">
            <source>%n of the %1 copied records were not frames and were left out.</source>
            <translation>
                <numerusform>%n of the %1 copied records was not a frame and was left out.</numerusform>
                <numerusform>%n of the %1 copied records were not frames and were left out.</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ImageTileModel</name>
        <message numerus="yes">
            <source>The document is full: it holds at most %1 frames, and %n more were left out.</source>
            <translation>
                <numerusform>The document is full: it holds at most %1 frames, and %n more was left out.</numerusform>
                <numerusform>The document is full: it holds at most %1 frames, and %n more were left out.</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ProjectRecords</name>
        <message numerus="yes">
            <source>%n picture(s) could not be put inside the project %1: %2. Their frames name the files where they are.</source>
            <translation>
                <numerusform>%n picture could not be put inside the project %1: %2. Its frame names the file where it is.</numerusform>
                <numerusform>%n pictures could not be put inside the project %1: %2. Their frames name the files where they are.</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>%n picture(s) of %1 could not be found or read; their frames are kept and show where each picture was:
%2</source>
            <translation>
                <numerusform>%n picture of %1 could not be found or read; its frame is kept and shows where the picture was:
%2</numerusform>
                <numerusform>%n pictures of %1 could not be found or read; their frames are kept and show where each picture was:
%2</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ReplaceFilesDialog</name>
        <message numerus="yes">
            <source>Replace %n existing file(s)?</source>
            <translation>
                <numerusform>Replace %n existing file?</numerusform>
                <numerusform>Replace %n existing files?</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>main</name>
        <message numerus="yes">
            <source>Saved %n frame(s) in %1</source>
            <translation>
                <numerusform>Saved %n frame in %1</numerusform>
                <numerusform>Saved %n frames in %1</numerusform>
            </translation>
        </message>
    </context>
</TS>