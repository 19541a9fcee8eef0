package com.torvane.player;

/** What an app's Java layer knows of the engine. */
public final class TorvanePlayer {
    /** The game's host activity. The app sets it before it starts the engine. */
    public static volatile Object currentActivity;

    private static volatile MessageSink sink;

    private TorvanePlayer() {}

    /**
     * Has a member of the named scene object called with the text, on the engine's main thread. Any thread may send.
     * While no engine runs, the message is dropped.
     */
    public static void sendMessage(String object, String member, String text) {
        MessageSink current = sink;
        if (current != null) current.send(object, member, text == null ? "" : text);
    }

    /** For the engine alone. */
    public static void connect(MessageSink engine) {
        sink = engine;
    }

    public interface MessageSink {
        void send(String object, String member, String text);
    }
}
