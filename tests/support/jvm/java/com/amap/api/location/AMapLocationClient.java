package com.amap.api.location;

import test.HostActivity;

/** Reports one fix, twice, from a thread of its own. */
public final class AMapLocationClient {
    public static volatile int running;

    private AMapLocationListener listener;

    public AMapLocationClient(HostActivity activity) {}

    public void setLocationOption(AMapLocationClientOption option) {}

    public void setLocationListener(AMapLocationListener listener) {
        this.listener = listener;
    }

    public void startLocation() {
        running = 1;
        new Thread(() -> {
            listener.onLocationChanged(new Fix());
            listener.onLocationChanged(new Fix());
        }).start();
    }

    public void stopLocation() {
        running = 0;
    }

    public void onDestroy() {}

    public static final class Fix {
        public int getErrorCode() { return 0; }
        public String getCountry() { return "中国"; }
        public String getProvince() { return "湖北省"; }
        public String getCity() { return "武汉市"; }
        public String getDistrict() { return null; }
        public double getLatitude() { return 30.5; }
        public double getLongitude() { return 114.25; }
    }
}
