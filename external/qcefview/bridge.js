// Page side of the native bridge: QCefClient and QCefQuery over the web
// channel. Calls made before the channel is up are queued.
(function () {
    'use strict';
    if (window.QCefClient)
        return;
    var bridge = null;
    var pending = [];
    var listeners = {};
    var queries = {};
    var nextQueryId = 1;

    function withBridge(fn) {
        if (bridge)
            fn(bridge);
        else
            pending.push(fn);
    }

    window.QCefClient = {
        invokeMethod: function (method) {
            var args = Array.prototype.slice.call(arguments, 1);
            withBridge(function (b) { b.invokeMethod(String(method), args); });
        },
        addEventListener: function (name, listener) {
            if (typeof listener !== 'function')
                return;
            (listeners[name] = listeners[name] || []).push(listener);
        },
        removeEventListener: function (name, listener) {
            var list = listeners[name];
            if (!list)
                return;
            var i = list.indexOf(listener);
            if (i >= 0)
                list.splice(i, 1);
        }
    };

    window.QCefQuery = function (query) {
        if (!query || query.request === undefined)
            return 0;
        var id = nextQueryId++;
        queries[id] = query;
        withBridge(function (b) { b.query(String(query.request), id); });
        return id;
    };

    function connect() {
        new QWebChannel(qt.webChannelTransport, function (channel) {
            var b = channel.objects.QCefBridge;
            b.queryResponse.connect(function (id, success, response, errorCode) {
                var query = queries[id];
                delete queries[id];
                if (!query)
                    return;
                if (success) {
                    if (typeof query.onSuccess === 'function')
                        query.onSuccess(response);
                } else if (typeof query.onFailure === 'function') {
                    query.onFailure(errorCode, response);
                }
            });
            b.eventBroadcast.connect(function (name, properties) {
                (listeners[name] || []).slice().forEach(function (listener) {
                    try {
                        listener(properties);
                    } catch (e) {
                        console.error(e);
                    }
                });
            });
            bridge = b;
            var queued = pending;
            pending = [];
            queued.forEach(function (fn) { fn(b); });
        });
    }

    if (typeof qt !== 'undefined' && qt.webChannelTransport)
        connect();
    else
        document.addEventListener('DOMContentLoaded', connect);
})();
