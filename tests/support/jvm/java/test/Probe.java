package test;

import com.torvane.player.TorvanePlayer;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import java.util.function.IntSupplier;
import java.util.stream.Collectors;

/** Shows the tests of the JNI back end what Java sees. */
public final class Probe {
    public static final int ANSWER = 42;
    private static final List<WeakReference<Object>> watched = new ArrayList<>();

    public final String made;

    public Probe() { made = "plain"; }
    public Probe(long number) { made = "long " + number; }
    public Probe(String text) { throw new IllegalStateException(text); }

    public static String pick(Object value) { return "Object"; }
    public static String pick(String value) { return "String"; }
    public static String pick(double value) { return "double"; }
    public static String pick(int value) { return "int"; }
    public static String pick(long value) { return "long"; }
    public static String pick(boolean value) { return "boolean"; }
    public static String pick(String[] values) { return String.join("+", values); }
    public static String pickWithNull(int value) { return "int"; }
    public static String pickWithNull(String value) { return "String"; }

    public static Object echo(Object value) { return value; }
    public static String greeting() { return "你好😀\0!"; }

    public static String codePoints(String text) {
        return text.codePoints().mapToObj(Integer::toHexString).collect(Collectors.joining(" "));
    }

    /** An object of a class that is not public. */
    public static List<String> hiddenList() { return List.of("a", "b"); }

    public static Object watch(Object object) {
        watched.add(new WeakReference<>(object));
        return object;
    }

    public static int countWatched() {
        System.gc();
        watched.removeIf(reference -> reference.get() == null);
        return watched.size();
    }

    /** What the supplier gives, or raises, on a thread of Java's. */
    public static String askOnThread(IntSupplier supplier) throws InterruptedException {
        String[] answer = new String[1];
        Thread thread = new Thread(() -> {
            try {
                answer[0] = Integer.toString(supplier.getAsInt());
            } catch (RuntimeException error) {
                answer[0] = error.getMessage();
            }
        });
        thread.start();
        thread.join();
        return answer[0];
    }

    public static void sendFromThread(String object, String member, String text) throws InterruptedException {
        askOnThread(() -> {
            TorvanePlayer.sendMessage(object, member, text);
            return 0;
        });
    }
}
