package com.brindlecor.app2;

import com.torvane.player.TorvanePlayer;

/** Signs in through WeChat, and has no DingTalk. */
public final class PloxaCall {
    public static void WXLogin() {
        new Thread(() -> TorvanePlayer.sendMessage("android", "WeChatUserAgree", "授权码🀄")).start();
    }

    public static void DdLogin() {
        throw new IllegalStateException("未安装钉钉");
    }
}
